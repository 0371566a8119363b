#include "capture/WindowSnap.h"

#include <algorithm>

std::optional<Selection> WindowSelectionAt(const std::vector<WindowBounds>& windowsTopFirst, Point point,
                                           int desktopWidth, int desktopHeight) {
    for (const WindowBounds& window : windowsTopFirst) {
        if (point.x < window.left || point.x >= window.right || point.y < window.top || point.y >= window.bottom)
            continue;
        const int left = std::max(window.left, 0), top = std::max(window.top, 0);
        const int right = std::min(window.right, desktopWidth), bottom = std::min(window.bottom, desktopHeight);
        if (left >= right || top >= bottom)
            continue;
        Selection selection;
        selection.left = left;
        selection.top = top;
        selection.width = right - left;
        selection.height = bottom - top;
        return selection;
    }
    return std::nullopt;
}
