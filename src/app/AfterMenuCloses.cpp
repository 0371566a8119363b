#include "app/AfterMenuCloses.h"

#include <dwmapi.h>

namespace {
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 10;
constexpr UINT_PTR kSettleTimer = 2;
// As long as the delayed shot's countdown gives the windows below it once it has hidden.
constexpr UINT kSettleMs = 150;
// A menu of this thread that is still up this long after its command is hidden here.
constexpr ULONGLONG kMenuGoneWithinMs = 2000;

bool IsMenuWindow(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return wcscmp(name, L"#32768") == 0;
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && IsMenuWindow(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// A popup menu is a window of the thread that tracks it.
HWND ShownMenuOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindShownMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}
} // namespace

AfterMenuCloses::AfterMenuCloses() {
    // Only for its timers: a message-only window.
    if (!Create(L"GlimmetAfterMenuCloses", L"", 0, 0, HWND_MESSAGE))
        return;
}

AfterMenuCloses::~AfterMenuCloses() {
    Destroy();
}

void AfterMenuCloses::Run(std::function<void()> request) {
    if (request_ || !request)
        return;
    if (!Handle()) {
        request();
        return;
    }
    request_ = std::move(request);
    deadline_ = GetTickCount64() + kMenuGoneWithinMs;
    SetTimer(Handle(), kPollTimer, kPollMs, nullptr);
}

void AfterMenuCloses::Settle() {
    KillTimer(Handle(), kPollTimer);
    DwmFlush(); // with composition, the next frame no longer holds the menu
    SetTimer(Handle(), kSettleTimer, kSettleMs, nullptr);
}

void AfterMenuCloses::OnTimer(UINT_PTR id) {
    if (id == kPollTimer) {
        HWND menu = ShownMenuOfThisThread();
        if (menu && GetTickCount64() < deadline_)
            return;
        if (menu)
            ShowWindow(menu, SW_HIDE);
        Settle();
    } else if (id == kSettleTimer) {
        KillTimer(Handle(), kSettleTimer);
        // Taken out first: the request may run a modal loop, in which a new request must find none waiting.
        std::function<void()> request = std::move(request_);
        request_ = nullptr;
        if (request)
            request();
    }
}

LRESULT AfterMenuCloses::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        OnTimer(wParam);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}
