#include "capture/VisibleWindows.h"

#include <dwmapi.h>

#include "platform/Look.h"
#include "platform/Unique.h"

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

void PaintSnapHighlight(HDC dc, const Selection& window, const RECT& area, HDC frozen, UINT dpi) {
    const RECT r{window.left, window.top, window.left + window.width, window.top + window.height};
    RECT visible{};
    if (!IntersectRect(&visible, &r, &area))
        return;
    BitBlt(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, frozen,
           visible.left, visible.top, SRCCOPY);
    const int width = look::Scale(2, dpi);
    UniqueGdi<HBRUSH> accent(CreateSolidBrush(look::kAccent));
    RECT frame = r;
    for (int i = 0; i < width && frame.right - frame.left > 2 && frame.bottom - frame.top > 2; ++i) {
        FrameRect(dc, &frame, accent.get());
        InflateRect(&frame, -1, -1);
    }
}
