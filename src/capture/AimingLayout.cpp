#include "capture/AimingLayout.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kMagnifierView96 = 120;
constexpr int kPointerGap = 20; // clear of the cross cursor
constexpr int kLabelGap = 2;
} // namespace

int MagnifierCells(unsigned dpi) {
    const unsigned scaled = (kMagnifierView96 * (dpi ? dpi : 96) + 48) / 96;
    int cells = static_cast<int>((scaled + kMagnifierZoom / 2) / kMagnifierZoom);
    if (cells % 2 == 0)
        ++cells;
    return std::max(cells, 3);
}

Point PlaceMagnifier(Point pointer, int width, int height, const FrameBounds& monitor) {
    const int right = monitor.left + monitor.width, bottom = monitor.top + monitor.height;
    Point at{pointer.x + kPointerGap, pointer.y + kPointerGap};
    if (at.x + width > right)
        at.x = pointer.x - kPointerGap - width;
    if (at.y + height > bottom)
        at.y = pointer.y - kPointerGap - height;
    at.x = std::max(monitor.left, std::min(at.x, right - width));
    at.y = std::max(monitor.top, std::min(at.y, bottom - height));
    return at;
}

int MonitorAt(const std::vector<FrameBounds>& monitors, Point point) {
    // The squared distance from the point to the nearest pixel of the box; 0 inside.
    auto distance = [&](const FrameBounds& box) {
        const long long right = box.left + box.width - 1, bottom = box.top + box.height - 1;
        const long long dx = point.x < box.left ? box.left - point.x : (point.x > right ? point.x - right : 0);
        const long long dy = point.y < box.top ? box.top - point.y : (point.y > bottom ? point.y - bottom : 0);
        return dx * dx + dy * dy;
    };
    int nearest = -1;
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i)
        if (nearest < 0 ||
            distance(monitors[static_cast<size_t>(i)]) < distance(monitors[static_cast<size_t>(nearest)]))
            nearest = i;
    return nearest;
}

Point PlaceSizeLabel(const FrameBounds& frame, int width, int height, int desktopWidth, int desktopHeight) {
    Point at{frame.left, frame.top - kLabelGap - height};
    if (at.y < 0) {
        at.y = frame.top + frame.height + kLabelGap;
        if (at.y + height > desktopHeight)
            at.y = frame.top + 1 + kLabelGap;
    }
    at.x = std::max(0, std::min(at.x, desktopWidth - width));
    return at;
}

bool LiesUnder(const FrameBounds& box, const std::vector<FrameBounds>& covers) {
    for (const FrameBounds& cover : covers)
        if (box.left < cover.left + cover.width && cover.left < box.left + box.width &&
            box.top < cover.top + cover.height && cover.top < box.top + box.height)
            return true;
    return false;
}

std::wstring SelectionSizeText(int width, int height) {
    return std::to_wstring(width) + L" \u00D7 " + std::to_wstring(height);
}

std::wstring ColourText(int red, int green, int blue) {
    wchar_t text[8];
    std::swprintf(text, 8, L"#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}
