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

namespace {
FrameBounds BoundsOf(const Selection& window) {
    return FrameBounds{window.left, window.top, window.width, window.height};
}
} // namespace

std::vector<FrameBounds> WindowSnap::Follow(bool highlight, Point point,
                                            const std::vector<WindowBounds>& windowsTopFirst, int desktopWidth,
                                            int desktopHeight) {
    std::optional<Selection> now;
    if (highlight)
        now = WindowSelectionAt(windowsTopFirst, point, desktopWidth, desktopHeight);
    std::vector<FrameBounds> repaint;
    if (now.has_value() == highlighted_.has_value() && (!now || *now == *highlighted_))
        return repaint;
    if (highlighted_)
        repaint.push_back(BoundsOf(*highlighted_));
    highlighted_ = now;
    if (highlighted_)
        repaint.push_back(BoundsOf(*highlighted_));
    return repaint;
}

WindowSnap::Snapped WindowSnap::Click(Point point, const std::vector<WindowBounds>& windowsTopFirst, int desktopWidth,
                                      int desktopHeight) {
    Snapped snapped;
    snapped.window = WindowSelectionAt(windowsTopFirst, point, desktopWidth, desktopHeight);
    if (snapped.window)
        snapped.repaint = Follow(false, point, windowsTopFirst, desktopWidth, desktopHeight);
    return snapped;
}
