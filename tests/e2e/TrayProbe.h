// What a test can see of the program's notification-area icon from outside: whether the tray holds it, the window
// Wine shows it in, and the picture it shows.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestDriver.h"

namespace e2e {
// The program's one icon: its main window and id 1.
constexpr UINT kTrayIconId = 1;

inline NOTIFYICONDATAW TrayIconData(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = kTrayIconId;
    return data;
}

// A modification that changes nothing succeeds exactly when the tray holds the icon.
inline bool TrayHoldsIcon(HWND owner) {
    NOTIFYICONDATAW data = TrayIconData(owner);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// What the tray is left with when Explorer restarts: nothing of the program's.
inline bool DropTrayIcon(HWND owner) {
    NOTIFYICONDATAW data = TrayIconData(owner);
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

// What a restarted Explorer tells every top-level window, delivered to the program's main window.
inline bool SendTaskbarCreated(HWND window) {
    return testdriver::Send(window, RegisterWindowMessageW(L"TaskbarCreated")).has_value();
}

// Without a tray of the X desktop, Wine shows the icons in a window of its own, one child window per icon.
inline HWND TrayIconWindow() {
    HWND tray = testdriver::FindTopLevelWindow(L"__winex11_standalone_tray", L"", 0);
    return tray ? FindWindowExW(tray, nullptr, nullptr, nullptr) : nullptr;
}

// The pixels the icon window shows on the screen right now, copied in one go (empty without the window).
inline std::vector<std::uint32_t> TrayIconPixels() {
    std::vector<std::uint32_t> pixels;
    HWND icon = TrayIconWindow();
    RECT rect{};
    if (!icon || !GetWindowRect(icon, &rect) || rect.right <= rect.left || rect.bottom <= rect.top)
        return pixels;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    pixels.resize(static_cast<size_t>(width) * height);
    if (!GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS))
        pixels.clear();
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}
} // namespace e2e
