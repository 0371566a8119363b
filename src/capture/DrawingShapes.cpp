#include "capture/DrawingShapes.h"

#include <algorithm>

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return r.Empty() ? PixelRect{} : r;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

PixelRect RectOfSelection(const Selection& selection) {
    return PixelRect{selection.left, selection.top, selection.left + selection.width, selection.top + selection.height};
}

int ScaleToDpi(int value96, unsigned dpi) {
    const long long scaled = (static_cast<long long>(value96) * (dpi ? dpi : 96) + 48) / 96;
    return std::max(1, static_cast<int>(scaled));
}

namespace {
// How far a stroke of this width reaches from its points: half of it, its dark edge and the smooth edge's pixel.
int StrokeReach(int width) {
    return width / 2 + width / 3 + 2;
}

PixelRect PointsBox(const std::vector<Point>& points, int margin) {
    if (points.empty())
        return {};
    PixelRect box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (const Point& p : points)
        box = Union(box, PixelRect{p.x, p.y, p.x + 1, p.y + 1});
    return PixelRect{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}
} // namespace

PixelRect DraggedArea(const Shape& shape) {
    if (shape.points.empty())
        return {};
    const Point a = shape.points.front(), b = shape.points.back();
    return PixelRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

bool NeedsDarkEdge(Rgb colour) {
    // Light by the eye's weights of red, green and blue: yellow and white, not green.
    return 299 * colour.r + 587 * colour.g + 114 * colour.b >= 180 * 1000;
}

int DarkEdgeWidth(const Shape& shape) {
    const bool stroke =
        shape.kind == ShapeKind::Rectangle || shape.kind == ShapeKind::Arrow || shape.kind == ShapeKind::Pen;
    return stroke && NeedsDarkEdge(shape.colour) ? std::max(1, shape.width / 3) : 0;
}

Point TextOrigin(const Shape& text) {
    if (text.points.empty())
        return {};
    const Point at = text.points[0];
    return Point{std::max(text.clip.left, std::min(at.x, text.clip.right - text.textWidth)),
                 std::max(text.clip.top, std::min(at.y, text.clip.bottom - text.textHeight))};
}

PixelRect ShapeBounds(const Shape& shape) {
    PixelRect bounds;
    switch (shape.kind) {
    case ShapeKind::Rectangle:
    case ShapeKind::Pixelate: {
        const int edge = DarkEdgeWidth(shape);
        const PixelRect dragged = DraggedArea(shape);
        bounds = PixelRect{dragged.left - edge, dragged.top - edge, dragged.right + edge, dragged.bottom + edge};
        break;
    }
    case ShapeKind::Arrow:
        // The head reaches out up to its own length on either side of the tip.
        bounds = PointsBox(shape.points, 5 * shape.width + 2);
        break;
    case ShapeKind::Pen:
    case ShapeKind::Marker:
        bounds = PointsBox(shape.points, StrokeReach(shape.width));
        break;
    case ShapeKind::Text:
        if (!shape.points.empty()) {
            const Point origin = TextOrigin(shape);
            bounds = PixelRect{origin.x, origin.y, origin.x + shape.textWidth, origin.y + shape.textHeight};
        }
        break;
    }
    return Intersect(bounds, shape.clip);
}

PixelRect SegmentBounds(Point a, Point b, int width, const PixelRect& clip) {
    const int margin = StrokeReach(width);
    return Intersect(PixelRect{std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin,
                               std::max(a.x, b.x) + 1 + margin, std::max(a.y, b.y) + 1 + margin},
                     clip);
}
