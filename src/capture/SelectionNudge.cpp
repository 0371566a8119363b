#include "capture/SelectionNudge.h"

#include <algorithm>

namespace {
int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

bool IsEmpty(const FrameBounds& box) {
    return box.width <= 0 || box.height <= 0;
}

// The parts of `a` outside `b`: up to four bands.
void AddDifference(const FrameBounds& a, const FrameBounds& b, std::vector<FrameBounds>& out) {
    if (IsEmpty(a))
        return;
    const int aRight = a.left + a.width, aBottom = a.top + a.height;
    const int bRight = b.left + b.width, bBottom = b.top + b.height;
    const int top = Clamp(b.top, a.top, aBottom), bottom = Clamp(bBottom, a.top, aBottom);
    if (IsEmpty(b) || top >= bottom || bRight <= a.left || b.left >= aRight) {
        out.push_back(a);
        return;
    }
    if (top > a.top)
        out.push_back({a.left, a.top, a.width, top - a.top});
    if (bottom < aBottom)
        out.push_back({a.left, bottom, a.width, aBottom - bottom});
    if (b.left > a.left)
        out.push_back({a.left, top, b.left - a.left, bottom - top});
    if (bRight < aRight)
        out.push_back({bRight, top, aRight - bRight, bottom - top});
}

void AddFrameLines(const FrameBounds& box, std::vector<FrameBounds>& out) {
    if (IsEmpty(box))
        return;
    out.push_back({box.left, box.top, box.width, 1});
    out.push_back({box.left, box.top + box.height - 1, box.width, 1});
    out.push_back({box.left, box.top, 1, box.height});
    out.push_back({box.left + box.width - 1, box.top, 1, box.height});
}

int FollowAxis(int anchor, int beforeStart, int beforeLength, int afterStart, int afterLength) {
    if (2 * anchor >= 2 * beforeStart + beforeLength)
        return anchor + (afterStart + afterLength) - (beforeStart + beforeLength);
    return anchor + afterStart - beforeStart;
}
} // namespace

int NudgeStep(bool ctrl) {
    return ctrl ? 10 : 1;
}

Selection NudgeSelection(const Selection& selection, NudgeDirection direction, bool resize, int step, int desktopWidth,
                         int desktopHeight) {
    if (selection.width <= 0 || selection.height <= 0)
        return selection;
    const int dx = direction == NudgeDirection::Left ? -step : direction == NudgeDirection::Right ? step : 0;
    const int dy = direction == NudgeDirection::Up ? -step : direction == NudgeDirection::Down ? step : 0;
    Selection result = selection;
    if (resize) {
        if (dx != 0)
            result.width = std::max(1, std::min(selection.width + dx, desktopWidth - selection.left));
        if (dy != 0)
            result.height = std::max(1, std::min(selection.height + dy, desktopHeight - selection.top));
        return result;
    }
    result.left = Clamp(selection.left + dx, 0, std::max(0, desktopWidth - selection.width));
    result.top = Clamp(selection.top + dy, 0, std::max(0, desktopHeight - selection.height));
    return result;
}

Point FollowNudge(Point anchor, const Selection& before, const Selection& after) {
    return Point{FollowAxis(anchor.x, before.left, before.width, after.left, after.width),
                 FollowAxis(anchor.y, before.top, before.height, after.top, after.height)};
}

std::vector<FrameBounds> NudgeRepaintAreas(const FrameBounds& before, const FrameBounds& after) {
    std::vector<FrameBounds> areas;
    AddDifference(before, after, areas);
    AddDifference(after, before, areas);
    AddFrameLines(before, areas);
    AddFrameLines(after, areas);
    return areas;
}
