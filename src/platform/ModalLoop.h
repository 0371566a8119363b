#pragma once
#include <windows.h>

#include <functional>

enum class ModalEnd {
    Done,   // `done` said so
    Quit,   // the program is ending: WM_QUIT was posted again for the main loop
    Failed, // GetMessage failed
};

// A modal window's message loop: dispatches this thread's messages until `done` is true after one of them.
// `dialog`, when given, gets its keyboard navigation (Tab, Enter, Esc) through IsDialogMessage. `preview`, when
// given, sees every message first and keeps the ones it returns true for (keys the dialog navigation would take).
ModalEnd RunModalLoop(const std::function<bool()>& done, HWND dialog = nullptr,
                      const std::function<bool(const MSG&)>& preview = {});
