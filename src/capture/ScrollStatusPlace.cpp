#include "capture/ScrollStatusPlace.h"

#include <algorithm>

namespace {
// `start` moved inside [low, high - size] where it can be; low when the size does not fit.
int Within(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}
} // namespace

std::optional<Point> PlaceBesideSelection(const PixelRect& selection, const PixelRect& monitor, int width, int height,
                                          int gap) {
    if (height <= monitor.Height()) {
        const int top = Within(selection.top, height, monitor.top, monitor.bottom);
        if (selection.right + gap + width <= monitor.right)
            return Point{selection.right + gap, top};
        if (selection.left - gap - width >= monitor.left)
            return Point{selection.left - gap - width, top};
    }
    if (width <= monitor.Width()) {
        const int left = Within(selection.left, width, monitor.left, monitor.right);
        if (selection.bottom + gap + height <= monitor.bottom)
            return Point{left, selection.bottom + gap};
        if (selection.top - gap - height >= monitor.top)
            return Point{left, selection.top - gap - height};
    }
    return std::nullopt;
}
