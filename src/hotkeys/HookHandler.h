#pragma once
#include <windows.h>

#include <cstddef>

#include "HookProc.h"
#include "platform/Window.h"

// True when all `size` bytes at `address` lie in one committed, readable region of this process that is no guard
// page, so that reading them cannot fault (nor disarm a guard page). Any process can send the handler window a
// record naming an address of its choosing.
bool IsReadableMemory(const void* address, std::size_t size);

// The hidden hook-handler window: HOOKPROC.DLL finds it by class "THookHandlerForm" and its title, and sends it each
// hook event as a WM_COPYDATA. A payload of exactly 16 bytes is taken as a record and handed on; anything else is
// ignored. The answer is kHookRecordWithhold when the handler keeps the event from the rest of the chain, else 0.
// Never shown; it lives on the hook's thread.
//
// It also hears the keyboard's raw input (WM_INPUT, also while another program has the focus), which the system
// produces for keys whether or not a low-level hook saw them: a key heard here that the hook did not see tells that
// the system has taken the hook away. Mouse, pen and touch are not listened to.
class THookHandlerForm : public Window {
public:
    using RecordHandler = bool (*)(void* handlerData, const HookEventRecord& record); // true: withhold

    THookHandlerForm(const std::wstring& title, RecordHandler handler, void* handlerData);
    ~THookHandlerForm() override;

    // GetTickCount when the last raw keyboard input arrived, 0 before the first and for good when the system would
    // not register this window for it (then only the main window's half-minute check replaces a dropped hook).
    // Read on the window's thread.
    DWORD LastKeyboardInputTick() const { return lastKeyboardInput_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool OnCopyData(const COPYDATASTRUCT* data);
    void OnRawInput(HRAWINPUT input);

    RecordHandler handler_;
    void* handlerData_;
    bool hearsKeyboard_ = false;
    DWORD lastKeyboardInput_ = 0;
};
