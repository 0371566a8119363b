#include "capture/VisibleWindows.h"

#include <dwmapi.h>

namespace {
struct Listing {
    POINT origin;
    HWND except;
    std::vector<WindowBounds> windows;
};

// Windows 10 and 11 draw invisible resize borders: the frame the user sees is what the window manager reports.
RECT VisibleBounds(HWND window) {
    RECT bounds{};
    if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds)) &&
        bounds.right > bounds.left && bounds.bottom > bounds.top)
        return bounds;
    GetWindowRect(window, &bounds);
    return bounds;
}

bool IsCloaked(HWND window) {
    DWORD cloaked = 0;
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM context) {
    auto& listing = *reinterpret_cast<Listing*>(context);
    if (window == listing.except || !IsWindowVisible(window) || IsIconic(window) ||
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) || IsCloaked(window))
        return TRUE;
    const RECT r = VisibleBounds(window);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    listing.windows.push_back(WindowBounds{r.left - listing.origin.x, r.top - listing.origin.y,
                                           r.right - listing.origin.x, r.bottom - listing.origin.y});
    return TRUE;
}
} // namespace

std::vector<WindowBounds> ListVisibleWindows(POINT origin, HWND except) {
    Listing listing{origin, except, {}};
    EnumWindows(&AddWindow, reinterpret_cast<LPARAM>(&listing));
    return listing.windows;
}
