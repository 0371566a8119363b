#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "HookProc.h"
#include "hotkeys/HookHandler.h"
#include "hotkeys/Kbdhk.h"
#include "platform/Unique.h"

// The keyboard as GetAsyncKeyState reports it at this moment.
struct AsyncKeyState : KeyStateSource {
    bool IsDown(unsigned vk) const override { return (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0; }
};

// Owns the low-level keyboard hook and its handler window, and turns every delivered record into a live snapshot
// for its one client. Hook is true only when this very call installed a hook; Unhook is true whenever no hook
// remains afterwards.
class KeyboardHooker {
public:
    using ClientCallback = void (*)(void* clientData, const HookEventRecord& record, const KBDHK& snapshot);

    // Registers the handler window's class and title ("KeyboardHookHandlerForm_" + product name) with the library.
    explicit KeyboardHooker(const std::string& productName);
    ~KeyboardHooker();
    KeyboardHooker(const KeyboardHooker&) = delete;
    KeyboardHooker& operator=(const KeyboardHooker&) = delete;

    // Stores the client and creates the hidden handler window. False for a null callback, or when no window could
    // be made.
    [[nodiscard]] bool Start(ClientCallback callback, void* clientData);
    [[nodiscard]] bool Hook();
    [[nodiscard]] bool Unhook();

    bool IsHooked() const { return static_cast<bool>(hook_); }
    // For tests that take the hook away behind the hooker's back, as the system does with a slow hook.
    HHOOK HookHandle() const { return hook_.get(); }
    HWND HandlerWindow() const { return handlerForm_ ? handlerForm_->Handle() : nullptr; }
    const std::string& WindowName() const { return windowName_; }

private:
    static void OnRecord(void* self, const HookEventRecord& record);

    UniqueHook hook_;
    std::unique_ptr<THookHandlerForm> handlerForm_;
    std::string windowName_;
    ClientCallback callback_ = nullptr;
    void* clientData_ = nullptr;
    AsyncKeyState keyState_;
};
