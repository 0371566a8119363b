#pragma once
#include <windows.h>

#include <cstdint>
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
// for its one client, whose answer says whether the event is withheld from the rest of the hook chain. Hook is true
// only when this very call installed a hook; Unhook is true whenever no hook remains afterwards. Start, Hook and
// Unhook run on the thread the hook is to be called on (the system calls a low-level hook on its installing thread).
class KeyboardHooker {
public:
    // True withholds the event. virtualKey is the event's own key.
    using ClientCallback = bool (*)(void* clientData, const HookEventRecord& record, std::uint32_t virtualKey,
                                    const KBDHK& snapshot);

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
    // Removes the hook and the handler window, on the thread that made them (a window is destroyed by its own thread).
    void Stop();

    bool IsHooked() const { return static_cast<bool>(hook_); }
    // For tests that take the hook away behind the hooker's back, as the system does with a slow hook.
    HHOOK HookHandle() const { return hook_.get(); }
    HWND HandlerWindow() const { return handlerForm_ ? handlerForm_->Handle() : nullptr; }
    const std::string& WindowName() const { return windowName_; }
    // GetTickCount of the last record with a readable event, 0 before the first; read on the hook's thread.
    DWORD LastEventTick() const { return lastEventTick_; }
    // GetTickCount of the last keyboard input the system produced, whether or not the hook saw it; 0 before the
    // first, and always when the handler window cannot hear the keyboard. Read on the hook's thread.
    DWORD LastKeyboardInputTick() const { return handlerForm_ ? handlerForm_->LastKeyboardInputTick() : 0; }

private:
    static bool OnRecord(void* self, const HookEventRecord& record);

    UniqueHook hook_;
    std::unique_ptr<THookHandlerForm> handlerForm_;
    std::string windowName_;
    ClientCallback callback_ = nullptr;
    void* clientData_ = nullptr;
    AsyncKeyState keyState_;
    DWORD lastEventTick_ = 0;
};
