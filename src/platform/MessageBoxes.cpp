#include "platform/MessageBoxes.h"

#include <algorithm>
#include <vector>

namespace {
// A message box is a dialog of the system's dialog class; the program makes no other dialog while a watch lasts
// that it would want answered for the user.
bool IsDialog(HWND window) {
    wchar_t className[16] = {};
    return GetClassNameW(window, className, 16) && std::wstring(className) == L"#32770";
}

// Per thread: the hook lasts as long as the outermost scope, and the boxes are the ones created since and not yet
// destroyed.
struct Watch {
    int scopes = 0;
    HHOOK hook = nullptr;
    std::vector<HWND> boxes;
};

Watch& ThisThreadsWatch() {
    thread_local Watch watch;
    return watch;
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam) {
    Watch& watch = ThisThreadsWatch();
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && IsDialog(window))
        watch.boxes.push_back(window);
    else if (code == HCBT_DESTROYWND)
        watch.boxes.erase(std::remove(watch.boxes.begin(), watch.boxes.end(), window), watch.boxes.end());
    return CallNextHookEx(watch.hook, code, wParam, lParam);
}
} // namespace

WatchedBoxes::WatchedBoxes() {
    Watch& watch = ThisThreadsWatch();
    if (watch.scopes++ == 0)
        watch.hook = SetWindowsHookExW(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
}

WatchedBoxes::~WatchedBoxes() {
    Watch& watch = ThisThreadsWatch();
    if (--watch.scopes > 0)
        return;
    if (watch.hook)
        UnhookWindowsHookEx(watch.hook);
    watch.hook = nullptr;
    watch.boxes.clear();
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    WatchedBoxes watched;
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

int CloseOpenBoxes() {
    int asked = 0;
    for (HWND box : ThisThreadsWatch().boxes) {
        if (!IsWindowVisible(box))
            continue;
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        ++asked;
    }
    return asked;
}
