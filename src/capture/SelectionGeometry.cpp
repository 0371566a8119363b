#include "capture/SelectionGeometry.h"

#include <cstdlib>

namespace {
constexpr int kCornerTolerance = 7;
constexpr int kEdgeTolerance = 3;
constexpr int kPanelGap = 10;

struct Range {
    int position;
    int length;
};

bool Near(int value, int target, int tolerance) {
    return target - tolerance <= value && value <= target + tolerance;
}

// The span between the stored start and the pointer, whichever side the pointer is on.
Range Span(int start, int pointer) {
    if (start < pointer)
        return {start, pointer - start};
    return {pointer, start - pointer};
}

// A dragged near edge (left or top) against the fixed far edge. Passing the far edge swaps them: the stored start
// moves to the far edge, so that from now on the old far edge is the anchor.
Range NearEdge(int& start, int& length, int pointer) {
    int end = start + length;
    if (pointer < end)
        return {pointer, end - pointer};
    start = end;
    length = pointer - end;
    return Span(start, pointer);
}
} // namespace

FrameBounds FramedBounds(const Selection& selection) {
    return {selection.left - 1, selection.top - 1, selection.width + 2, selection.height + 2};
}

Selection SelectionOfFrame(const FrameBounds& frame) {
    Selection selection;
    selection.left = frame.left + 1;
    selection.top = frame.top + 1;
    selection.width = frame.width - 2 < 0 ? 0 : frame.width - 2;
    selection.height = frame.height - 2 < 0 ? 0 : frame.height - 2;
    return selection;
}

Selection DrawnSelection(int anchorX, int anchorY, int x, int y) {
    Selection selection;
    selection.left = x < anchorX ? x : anchorX;
    selection.top = y < anchorY ? y : anchorY;
    selection.width = std::abs(x - anchorX);
    selection.height = std::abs(y - anchorY);
    return selection;
}

HoverResult HoverTest(const FrameBounds& frame, int x, int y, int previousCode) {
    const int l = frame.left;
    const int t = frame.top;
    const int r = frame.left + frame.width;
    const int b = frame.top + frame.height;
    struct Rule {
        bool matches;
        OverlayCursor cursor;
        int code;
    };
    const Rule rules[] = {
        {Near(x, l, kCornerTolerance) && Near(y, t, kCornerTolerance), OverlayCursor::SizeNWSE, TopLeftHandle},
        {Near(x, l, kCornerTolerance) && Near(y, b, kCornerTolerance), OverlayCursor::SizeNESW, BottomLeftHandle},
        {Near(x, r, kCornerTolerance) && Near(y, b, kCornerTolerance), OverlayCursor::SizeNWSE, BottomRightHandle},
        {Near(x, r, kCornerTolerance) && Near(y, t, kCornerTolerance), OverlayCursor::SizeNESW, TopRightHandle},
        {Near(x, l, kEdgeTolerance) && t < y && y < b, OverlayCursor::SizeWE, LeftEdgeHandle},
        {Near(x, r, kEdgeTolerance) && t < y && y < b, OverlayCursor::SizeWE, RightEdgeHandle},
        {Near(y, t, kEdgeTolerance) && l < x && x < r, OverlayCursor::SizeNS, TopEdgeHandle},
        {Near(y, b, kEdgeTolerance) && l < x && x < r, OverlayCursor::SizeNS, BottomEdgeHandle},
    };
    for (const Rule& rule : rules) {
        if (rule.matches)
            return {true, rule.cursor, rule.code};
    }
    return {false, OverlayCursor::Cross, previousCode};
}

Selection ResizeSelection(Selection& stored, int& handleCode, int x, int y) {
    const int right = stored.left + stored.width;
    const int bottom = stored.top + stored.height;
    const Range keptX{stored.left, stored.width};
    const Range keptY{stored.top, stored.height};
    Range rangeX = keptX;
    Range rangeY = keptY;

    switch (handleCode) {
    case LeftEdgeHandle:
        if (x >= right)
            handleCode = RightEdgeHandle;
        rangeX = NearEdge(stored.left, stored.width, x);
        break;
    case RightEdgeHandle:
        rangeX = Span(stored.left, x);
        break;
    case TopEdgeHandle:
        if (y >= bottom)
            handleCode = BottomEdgeHandle;
        rangeY = NearEdge(stored.top, stored.height, y);
        break;
    case BottomEdgeHandle:
        rangeY = Span(stored.top, y);
        break;
    case TopLeftHandle:
        if (x >= right && y >= bottom)
            handleCode = BottomRightHandle;
        else if (x >= right)
            handleCode = TopRightHandle;
        else if (y >= bottom)
            handleCode = BottomLeftHandle;
        rangeX = NearEdge(stored.left, stored.width, x);
        stored.left = rangeX.position;
        stored.width = rangeX.length;
        rangeY = NearEdge(stored.top, stored.height, y);
        stored.top = rangeY.position;
        stored.height = rangeY.length;
        break;
    case TopRightHandle:
        if (y >= bottom)
            handleCode = BottomRightHandle;
        rangeX = Span(stored.left, x);
        rangeY = NearEdge(stored.top, stored.height, y);
        break;
    case BottomLeftHandle:
        if (x >= right)
            handleCode = BottomRightHandle;
        rangeX = NearEdge(stored.left, stored.width, x);
        rangeY = Span(stored.top, y);
        break;
    case BottomRightHandle:
        rangeX = Span(stored.left, x);
        rangeY = Span(stored.top, y);
        break;
    default:
        break;
    }
    Selection drawn;
    drawn.left = rangeX.position;
    drawn.width = rangeX.length;
    drawn.top = rangeY.position;
    drawn.height = rangeY.length;
    return drawn;
}

Point PlaceConfirmPanel(int x, int y, int panelWidth, int panelHeight, int windowWidth, int windowHeight) {
    Point at{x + kPanelGap, y + kPanelGap};
    if (x + panelWidth + kPanelGap > windowWidth)
        at.x = x - panelWidth - kPanelGap;
    if (y + panelHeight + kPanelGap > windowHeight)
        at.y = y - panelHeight - kPanelGap;
    return at;
}
