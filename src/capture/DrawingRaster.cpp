#include "capture/DrawingRaster.h"

#include <algorithm>
#include <cmath>

namespace {
// Pixel centres closer than this to an edge count as inside, so that a symmetric stroke comes out symmetric.
constexpr double kEdge = 1e-7;

struct Span {
    double from = 1;
    double to = 0;
    bool Empty() const { return to < from; }
    void Add(const Span& other) {
        if (other.Empty())
            return;
        if (Empty()) {
            *this = other;
            return;
        }
        from = std::min(from, other.from);
        to = std::max(to, other.to);
    }
};

// Where lo <= p*x + q <= hi holds for x.
Span Solve(double p, double q, double lo, double hi) {
    if (std::fabs(p) < 1e-12)
        return (q >= lo - kEdge && q <= hi + kEdge) ? Span{-1e18, 1e18} : Span{};
    double a = (lo - q) / p, b = (hi - q) / p;
    if (a > b)
        std::swap(a, b);
    return Span{a - kEdge, b + kEdge};
}

Span Cut(const Span& a, const Span& b) {
    return Span{std::max(a.from, b.from), std::min(a.to, b.to)};
}

using Blend = void (*)(std::uint8_t* pixel, const Rgb& colour);
void Cover(std::uint8_t* pixel, const Rgb& colour) {
    pixel[0] = colour.b;
    pixel[1] = colour.g;
    pixel[2] = colour.r;
}
void Darken(std::uint8_t* pixel, const Rgb& colour) {
    pixel[0] = std::min(pixel[0], colour.b);
    pixel[1] = std::min(pixel[1], colour.g);
    pixel[2] = std::min(pixel[2], colour.r);
}

// Pixels of row y whose centres lie in the span, inside the clip.
void FillSpan(Canvas& canvas, int y, const Span& span, const PixelRect& clip, const Rgb& colour, Blend blend) {
    if (span.Empty() || y < clip.top || y >= clip.bottom)
        return;
    const int from = std::max(clip.left, static_cast<int>(std::ceil(span.from - 0.5)));
    const int to = std::min(clip.right - 1, static_cast<int>(std::floor(span.to - 0.5)));
    for (int x = from; x <= to; ++x)
        blend(canvas.At(x, y), colour);
}

void FillRect(Canvas& canvas, const PixelRect& rect, const PixelRect& clip, const Rgb& colour) {
    const PixelRect r = Intersect(rect, clip);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            Cover(canvas.At(x, y), colour);
}

// The pixels whose centres are within width/2 of the segment between the centres of a and b: a capsule, convex,
// so each row is one span, the union of the spans of its two end discs and its middle strip.
void FillCapsule(Canvas& canvas, Point a, Point b, int width, const PixelRect& clip, const Rgb& colour, Blend blend) {
    const double radius = width / 2.0;
    const double ax = a.x + 0.5, ay = a.y + 0.5, dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const int top = std::max(clip.top, static_cast<int>(std::floor(std::min(a.y, b.y) - radius)));
    const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(std::max(a.y, b.y) + radius)) + 1);
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        Span span;
        for (const Point& end : {a, b}) {
            const double ry = yc - (end.y + 0.5);
            if (std::fabs(ry) <= radius + kEdge) {
                const double half = std::sqrt(std::max(0.0, radius * radius - ry * ry));
                span.Add(Span{end.x + 0.5 - half - kEdge, end.x + 0.5 + half + kEdge});
            }
        }
        if (length > 0) {
            // Along the segment (0..length) and across it (-radius..radius), both linear in x on this row.
            const Span along = Solve(dx / length, (yc - ay) * dy / length - ax * dx / length, 0, length);
            const Span across = Solve(dy / length, -ax * dy / length - (yc - ay) * dx / length, -radius, radius);
            span.Add(Cut(along, across));
        }
        FillSpan(canvas, y, span, clip, colour, blend);
    }
}

struct Vertex {
    double x;
    double y;
};

// The pixels whose centres lie inside a convex polygon.
void FillConvex(Canvas& canvas, const std::vector<Vertex>& polygon, const PixelRect& clip, const Rgb& colour) {
    double minY = polygon[0].y, maxY = polygon[0].y;
    for (const Vertex& v : polygon) {
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const int top = std::max(clip.top, static_cast<int>(std::floor(minY)));
    const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(maxY)) + 1);
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        Span span;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vertex& p = polygon[i];
            const Vertex& q = polygon[(i + 1) % polygon.size()];
            if (yc < std::min(p.y, q.y) - kEdge || yc > std::max(p.y, q.y) + kEdge)
                continue;
            const double x = std::fabs(q.y - p.y) < 1e-12 ? p.x : p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
            span.Add(Span{x - kEdge, x + kEdge});
            if (std::fabs(q.y - p.y) < 1e-12)
                span.Add(Span{q.x - kEdge, q.x + kEdge});
        }
        FillSpan(canvas, y, span, clip, colour, &Cover);
    }
}

void PaintRectangle(Canvas& canvas, const Shape& shape, const PixelRect& clip) {
    const PixelRect r = DraggedArea(shape);
    const int w = shape.width;
    // The stroke lies inside the dragged rectangle: the pixels under the press and the release are on it.
    FillRect(canvas, PixelRect{r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, clip, shape.colour);
    FillRect(canvas, PixelRect{r.left, std::max(r.top, r.bottom - w), r.right, r.bottom}, clip, shape.colour);
    FillRect(canvas, PixelRect{r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, clip, shape.colour);
    FillRect(canvas, PixelRect{std::max(r.left, r.right - w), r.top + w, r.right, r.bottom - w}, clip, shape.colour);
}

void PaintArrow(Canvas& canvas, const Shape& shape, const PixelRect& clip) {
    const Point from = shape.points.front(), to = shape.points.back();
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1) {
        FillCapsule(canvas, from, to, shape.width, clip, shape.colour, &Cover);
        return;
    }
    // The head is five strokes long and as wide, shorter on a short arrow; the shaft ends inside it.
    const double head = std::min(5.0 * shape.width, length);
    const double ux = dx / length, uy = dy / length;
    const double tipX = to.x + 0.5, tipY = to.y + 0.5;
    const double baseX = tipX - ux * head, baseY = tipY - uy * head;
    const double half = head / 2;
    FillConvex(canvas, {{tipX, tipY}, {baseX - uy * half, baseY + ux * half}, {baseX + uy * half, baseY - ux * half}},
               clip, shape.colour);
    const Point shaftEnd{static_cast<int>(std::lround(tipX - ux * head * 0.7 - 0.5)),
                         static_cast<int>(std::lround(tipY - uy * head * 0.7 - 0.5))};
    FillCapsule(canvas, from, shaftEnd, shape.width, clip, shape.colour, &Cover);
}

void PaintPixelate(Canvas& canvas, const Shape& shape, const PixelRect& region) {
    const PixelRect area = PixelateArea(shape);
    if (area.Empty())
        return;
    const int block = std::max(1, shape.width);
    const int columns = (area.Width() + block - 1) / block;
    const int rows = (area.Height() + block - 1) / block;
    if (shape.blocks.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
        // Still being dragged: only its outline shows.
        Shape outline = shape;
        outline.width = 1;
        PaintRectangle(canvas, outline, region);
        return;
    }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const PixelRect cell{area.left + column * block, area.top + row * block,
                                 std::min(area.right, area.left + (column + 1) * block),
                                 std::min(area.bottom, area.top + (row + 1) * block)};
            FillRect(canvas, cell, region, shape.blocks[static_cast<size_t>(row) * columns + column]);
        }
}
} // namespace

PixelRect PixelateArea(const Shape& shape) {
    return Intersect(DraggedArea(shape), shape.clip);
}

void PaintSegment(Canvas& canvas, const Shape& stroke, Point a, Point b, const PixelRect& region) {
    const PixelRect clip = Intersect(Intersect(region, stroke.clip), canvas.Area());
    if (clip.Empty())
        return;
    FillCapsule(canvas, a, b, stroke.width, clip, stroke.colour, stroke.kind == ShapeKind::Marker ? &Darken : &Cover);
}

void PaintShape(Canvas& canvas, const Shape& shape, const PixelRect& region) {
    const PixelRect clip = Intersect(Intersect(region, shape.clip), canvas.Area());
    if (clip.Empty() || shape.points.empty() || Intersect(ShapeBounds(shape), clip).Empty())
        return;
    switch (shape.kind) {
    case ShapeKind::Rectangle:
        PaintRectangle(canvas, shape, clip);
        break;
    case ShapeKind::Arrow:
        PaintArrow(canvas, shape, clip);
        break;
    case ShapeKind::Pen:
    case ShapeKind::Marker: {
        if (shape.points.size() == 1) {
            PaintSegment(canvas, shape, shape.points[0], shape.points[0], clip);
            break;
        }
        for (size_t i = 1; i < shape.points.size(); ++i)
            if (!Intersect(SegmentBounds(shape.points[i - 1], shape.points[i], shape.width, clip), clip).Empty())
                PaintSegment(canvas, shape, shape.points[i - 1], shape.points[i], clip);
        break;
    }
    case ShapeKind::Pixelate:
        PaintPixelate(canvas, shape, clip);
        break;
    case ShapeKind::Text:
        break;
    }
}

std::vector<Rgb> PixelateMeans(const Canvas& canvas, const PixelRect& wanted, int block) {
    const PixelRect area = Intersect(wanted, canvas.Area());
    std::vector<Rgb> means;
    if (area.Empty() || block < 1)
        return means;
    const int columns = (area.Width() + block - 1) / block;
    const int rows = (area.Height() + block - 1) / block;
    means.reserve(static_cast<size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int left = area.left + column * block, top = area.top + row * block;
            const int right = std::min(area.right, left + block), bottom = std::min(area.bottom, top + block);
            unsigned long long sum[3] = {0, 0, 0};
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const std::uint8_t* pixel = canvas.At(x, y);
                    sum[0] += pixel[0];
                    sum[1] += pixel[1];
                    sum[2] += pixel[2];
                }
            const unsigned long long count = static_cast<unsigned long long>(right - left) * (bottom - top);
            auto mean = [&](unsigned long long s) { return static_cast<std::uint8_t>((2 * s + count) / (2 * count)); };
            means.push_back(Rgb{mean(sum[2]), mean(sum[1]), mean(sum[0])});
        }
    return means;
}
