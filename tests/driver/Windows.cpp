#include "TestDriver.h"

#include <cwchar>

namespace testdriver {

namespace {

// Reads a text of at most `length` characters through read(buffer, bufferSize), which returns the count read.
template <class Read> std::wstring TextOfLength(int length, Read read) {
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    text.resize(static_cast<size_t>(read(text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam) {
    auto& windows = *reinterpret_cast<std::vector<HWND>*>(lParam);
    windows.push_back(hwnd);
    return TRUE;
}

bool Matches(const WindowInfo& w, const std::wstring& className, const std::wstring& caption) {
    return (className.empty() || w.className == className) && (caption.empty() || w.caption == caption);
}

} // namespace

double TimeoutScale() {
    static const double scale = [] {
        wchar_t text[32] = {};
        const DWORD length = GetEnvironmentVariableW(L"GLIMMET_TIMEOUT_SCALE", text, 32);
        if (length == 0 || length >= 32)
            return 1.0;
        wchar_t* end = nullptr;
        const double value = wcstod(text, &end);
        return end != text && *end == L'\0' && value >= 1.0 && value <= 20.0 ? value : 1.0;
    }();
    return scale;
}

DWORD Scaled(DWORD timeoutMs) {
    const double scaled = static_cast<double>(timeoutMs) * TimeoutScale();
    return scaled >= 4.0e9 ? DWORD{4000000000u} : static_cast<DWORD>(scaled);
}

void PumpMessages(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool WaitForHandle(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + Scaled(timeoutMs);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &handle, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) {
            return true;
        }
        if (r != WAIT_OBJECT_0 + 1) {
            return false;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (left == 0) {
            return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
        }
    }
}

std::wstring ClassNameOf(HWND hwnd) {
    wchar_t name[256] = {};
    const int n = GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return std::wstring(name, static_cast<size_t>(n > 0 ? n : 0));
}

// GetWindowTextW reads another process's caption without sending it a message, so a hung window cannot block us.
std::wstring CaptionOf(HWND hwnd) {
    return TextOfLength(GetWindowTextLengthW(hwnd),
                        [&](wchar_t* buffer, int size) { return GetWindowTextW(hwnd, buffer, size); });
}

std::vector<WindowInfo> ListTopLevelWindows(DWORD pid) {
    std::vector<HWND> handles;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&handles));
    std::vector<WindowInfo> windows;
    for (HWND hwnd : handles) {
        WindowInfo w;
        w.hwnd = hwnd;
        GetWindowThreadProcessId(hwnd, &w.pid);
        if (pid != 0 && w.pid != pid) {
            continue;
        }
        w.className = ClassNameOf(hwnd);
        w.caption = CaptionOf(hwnd);
        w.visible = IsWindowVisible(hwnd) != FALSE;
        GetWindowRect(hwnd, &w.rect);
        windows.push_back(std::move(w));
    }
    return windows;
}

HWND FindTopLevelWindow(const std::wstring& className, const std::wstring& caption, DWORD timeoutMs, DWORD pid) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (const WindowInfo& w : ListTopLevelWindows(pid)) {
                if (Matches(w, className, caption)) {
                    found = w.hwnd;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool WaitWindowGone(HWND hwnd, DWORD timeoutMs) {
    return WaitFor([&] { return !IsWindow(hwnd); }, timeoutMs);
}

bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(hwnd, message, wParam, lParam) != FALSE;
}

std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, Scaled(timeoutMs), &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

HWND FindMessageBox(const std::wstring& caption, DWORD timeoutMs, DWORD pid) {
    return FindTopLevelWindow(L"#32770", caption, timeoutMs, pid);
}

// The message text is the static control with id 0xFFFF; reading it sends WM_GETTEXT, which works across processes.
std::wstring MessageBoxText(HWND box) {
    HWND label = GetDlgItem(box, 0xFFFF);
    if (label == nullptr) {
        return {};
    }
    const auto length = Send(label, WM_GETTEXTLENGTH);
    return TextOfLength(length ? static_cast<int>(*length) : 0, [&](wchar_t* buffer, int size) {
        return static_cast<int>(GetDlgItemTextW(box, 0xFFFF, buffer, size));
    });
}

bool PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) {
        return false;
    }
    return Post(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

} // namespace testdriver
