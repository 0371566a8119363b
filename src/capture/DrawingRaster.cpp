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

Span Cut(const Span& a, const Span& b) {
    return Span{std::max(a.from, b.from), std::min(a.to, b.to)};
}

enum class Blend { Cover, Darken };

// Pixels from..to (both included) of row y. Sixteen bytes (four pixels) at a time in loops the compiler turns into
// vector instructions; the fourth byte of a pixel is left as it is.
void FillRow(Canvas& canvas, int y, int from, int to, const Rgb& colour, Blend blend) {
    if (to < from)
        return;
    std::uint8_t* pixel = canvas.At(from, y);
    size_t count = static_cast<size_t>(to - from + 1);
    const std::uint8_t value[4] = {colour.b, colour.g, colour.r, 0};
    std::uint8_t pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = i % 4 == 3 ? (blend == Blend::Darken ? 255 : 0) : value[i % 4];
    if (blend == Blend::Darken) {
        for (; count >= 4; count -= 4, pixel += 16)
            for (int i = 0; i < 16; ++i)
                pixel[i] = std::min(pixel[i], pattern[i]);
        for (; count > 0; --count, pixel += 4)
            for (int i = 0; i < 3; ++i)
                pixel[i] = std::min(pixel[i], pattern[i]);
    } else {
        for (; count > 0; --count, pixel += 4)
            for (int i = 0; i < 3; ++i)
                pixel[i] = pattern[i];
    }
}

// Pixels of row y whose centres lie in the span, inside the clip.
void FillSpan(Canvas& canvas, int y, const Span& span, const PixelRect& clip, const Rgb& colour, Blend blend) {
    if (span.Empty() || y < clip.top || y >= clip.bottom)
        return;
    const int from = std::max(clip.left, static_cast<int>(std::ceil(span.from - 0.5)));
    const int to = std::min(clip.right - 1, static_cast<int>(std::floor(span.to - 0.5)));
    FillRow(canvas, y, from, to, colour, blend);
}

void FillRect(Canvas& canvas, const PixelRect& rect, const PixelRect& clip, const Rgb& colour) {
    const PixelRect r = Intersect(rect, clip);
    for (int y = r.top; y < r.bottom; ++y)
        FillRow(canvas, y, r.left, r.right - 1, colour, Blend::Cover);
}

// A pixel's share of the colour: `coverage` 1 takes it exactly, 0 leaves the pixel as it is.
void BlendPixel(std::uint8_t* pixel, const Rgb& colour, double coverage) {
    const std::uint8_t value[3] = {colour.b, colour.g, colour.r};
    if (coverage >= 1) {
        for (int i = 0; i < 3; ++i)
            pixel[i] = value[i];
        return;
    }
    for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<std::uint8_t>(std::lround(pixel[i] + (value[i] - pixel[i]) * coverage));
}

// How much of a pixel a shape covers, from the distance of its centre inside the shape's edge (negative outside):
// a pixel whose centre lies half a pixel or more inside is covered fully, one half a pixel or more outside not at
// all. Exact for edges along the rows and columns, close elsewhere.
double CoverageAt(double inside) {
    return std::max(0.0, std::min(1.0, inside + 0.5));
}

// The capsule of FillCapsule with smooth edges: each pixel takes the colour by how much of it the capsule covers.
void FillCapsuleSmooth(Canvas& canvas, Point a, Point b, int width, const PixelRect& clip, const Rgb& colour,
                       int grow = 0) {
    const double radius = width / 2.0 + grow;
    const double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    const double dx = bx - ax, dy = by - ay, lengthSquared = dx * dx + dy * dy;
    const double reach = radius + 0.5;
    const int left = std::max(clip.left, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
    const int right = std::min(clip.right, static_cast<int>(std::ceil(std::max(ax, bx) + reach)) + 1);
    const int top = std::max(clip.top, static_cast<int>(std::floor(std::min(ay, by) - reach)));
    const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(std::max(ay, by) + reach)) + 1);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double px = x + 0.5 - ax, py = y + 0.5 - ay;
            const double t = lengthSquared > 0 ? std::max(0.0, std::min(1.0, (px * dx + py * dy) / lengthSquared)) : 0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double coverage = CoverageAt(radius - std::sqrt(ex * ex + ey * ey) + kEdge);
            if (coverage > 0)
                BlendPixel(canvas.At(x, y), colour, coverage);
        }
}

// The pixels whose centres are within width/2 of the segment between the centres of a and b: a capsule, convex,
// so each row is one span, the union of the spans of its two end discs and its middle strip.
void FillCapsule(Canvas& canvas, Point a, Point b, int width, const PixelRect& clip, const Rgb& colour, Blend blend) {
    const double radius = width / 2.0, reach = radius + kEdge;
    const double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    const double dx = bx - ax, dy = by - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Along the segment (0..length) and across it (-radius..radius) are both linear in x on a row: the strip's
    // span on a row is where both hold, found with the inverses worked out once.
    const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    const bool alongVaries = std::fabs(ux) > 1e-12, acrossVaries = std::fabs(uy) > 1e-12;
    const double invUx = alongVaries ? 1 / ux : 0, invUy = acrossVaries ? 1 / uy : 0;
    const int top = std::max(clip.top, static_cast<int>(std::floor(std::min(ay, by) - radius)));
    const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(std::max(ay, by) + radius)) + 1);
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        Span span;
        const double ra = yc - ay, rb = yc - by;
        if (std::fabs(ra) <= reach) {
            const double half = std::sqrt(std::max(0.0, radius * radius - ra * ra)) + kEdge;
            span.Add(Span{ax - half, ax + half});
        }
        if (std::fabs(rb) <= reach) {
            const double half = std::sqrt(std::max(0.0, radius * radius - rb * rb)) + kEdge;
            span.Add(Span{bx - half, bx + half});
        }
        if (length > 0) {
            Span strip{-1e18, 1e18};
            const double t0 = ra * uy; // along, at x = ax
            if (alongVaries) {
                double from = ax - t0 * invUx, to = ax + (length - t0) * invUx;
                if (from > to)
                    std::swap(from, to);
                strip = Cut(strip, Span{from - kEdge, to + kEdge});
            } else if (t0 < -kEdge || t0 > length + kEdge) {
                strip = Span{};
            }
            const double c0 = -ra * ux; // across, at x = ax
            if (acrossVaries) {
                double from = ax + (-radius - c0) * invUy, to = ax + (radius - c0) * invUy;
                if (from > to)
                    std::swap(from, to);
                strip = Cut(strip, Span{from - kEdge, to + kEdge});
            } else if (std::fabs(c0) > reach) {
                strip = Span{};
            }
            span.Add(strip);
        }
        FillSpan(canvas, y, span, clip, colour, blend);
    }
}

struct Vertex {
    double x;
    double y;
};

// A convex polygon (its vertices in either turn) with smooth edges: each pixel takes the colour by how far its
// centre lies inside the nearest edge.
void FillConvexSmooth(Canvas& canvas, const std::vector<Vertex>& polygon, const PixelRect& clip, const Rgb& colour,
                      int grow = 0) {
    double minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY, area = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vertex& p = polygon[i];
        const Vertex& q = polygon[(i + 1) % polygon.size()];
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        area += p.x * q.y - q.x * p.y;
    }
    const double turn = area < 0 ? -1 : 1;
    const int left = std::max(clip.left, static_cast<int>(std::floor(minX - 1 - grow)));
    const int right = std::min(clip.right, static_cast<int>(std::ceil(maxX + 1 + grow)));
    const int top = std::max(clip.top, static_cast<int>(std::floor(minY - 1 - grow)));
    const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(maxY + 1 + grow)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            double inside = 1e18;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const Vertex& p = polygon[i];
                const Vertex& q = polygon[(i + 1) % polygon.size()];
                const double ex = q.x - p.x, ey = q.y - p.y, length = std::sqrt(ex * ex + ey * ey);
                if (length <= 0)
                    continue;
                inside = std::min(inside, turn * (ex * (y + 0.5 - p.y) - ey * (x + 0.5 - p.x)) / length);
            }
            const double coverage = CoverageAt(inside + grow + kEdge);
            if (coverage > 0)
                BlendPixel(canvas.At(x, y), colour, coverage);
        }
}

// The frame `w` pixels wide inside r.
void FillFrame(Canvas& canvas, const PixelRect& r, int w, const PixelRect& clip, const Rgb& colour) {
    FillRect(canvas, PixelRect{r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, clip, colour);
    FillRect(canvas, PixelRect{r.left, std::max(r.top, r.bottom - w), r.right, r.bottom}, clip, colour);
    FillRect(canvas, PixelRect{r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, clip, colour);
    FillRect(canvas, PixelRect{std::max(r.left, r.right - w), r.top + w, r.right, r.bottom - w}, clip, colour);
}

void PaintRectangle(Canvas& canvas, const Shape& shape, const PixelRect& clip, bool edged = true) {
    const PixelRect r = DraggedArea(shape);
    const int w = shape.width;
    // A light stroke lies on a dark one a few pixels wider on both sides.
    if (const int edge = edged ? DarkEdgeWidth(shape) : 0)
        FillFrame(canvas, PixelRect{r.left - edge, r.top - edge, r.right + edge, r.bottom + edge}, w + 2 * edge, clip,
                  kDarkEdgeColour);
    // The stroke lies inside the dragged rectangle: the pixels under the press and the release are on it.
    FillFrame(canvas, r, w, clip, shape.colour);
}

void PaintArrow(Canvas& canvas, const Shape& shape, const PixelRect& clip) {
    const Point from = shape.points.front(), to = shape.points.back();
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1) {
        if (const int edge = DarkEdgeWidth(shape))
            FillCapsuleSmooth(canvas, from, to, shape.width, clip, kDarkEdgeColour, edge);
        FillCapsuleSmooth(canvas, from, to, shape.width, clip, shape.colour);
        return;
    }
    // The head is five strokes long and as wide, shorter on a short arrow; the shaft ends inside it.
    const double head = std::min(5.0 * shape.width, length);
    const double ux = dx / length, uy = dy / length;
    const double tipX = to.x + 0.5, tipY = to.y + 0.5;
    const double baseX = tipX - ux * head, baseY = tipY - uy * head;
    const double half = head / 2;
    const std::vector<Vertex> triangle{
        {tipX, tipY}, {baseX - uy * half, baseY + ux * half}, {baseX + uy * half, baseY - ux * half}};
    const Point shaftEnd{static_cast<int>(std::lround(tipX - ux * head * 0.7 - 0.5)),
                         static_cast<int>(std::lround(tipY - uy * head * 0.7 - 0.5))};
    // A light arrow lies on a dark one grown by its edge all round.
    if (const int edge = DarkEdgeWidth(shape)) {
        FillConvexSmooth(canvas, triangle, clip, kDarkEdgeColour, edge);
        FillCapsuleSmooth(canvas, from, shaftEnd, shape.width, clip, kDarkEdgeColour, edge);
    }
    FillConvexSmooth(canvas, triangle, clip, shape.colour);
    FillCapsuleSmooth(canvas, from, shaftEnd, shape.width, clip, shape.colour);
}

// A highlighter: every pixel under any of the segments is multiplied by the colour once, however many segments
// cover it, so black stays black and white takes the colour. The segments are laid out on a mask first.
void PaintMarker(Canvas& canvas, const Shape& shape, const std::vector<Point>& points, const PixelRect& clip) {
    PixelRect bounds;
    for (size_t i = 0; i < points.size(); ++i)
        bounds = Union(bounds, SegmentBounds(points[i > 0 ? i - 1 : 0], points[i], shape.width, clip));
    if (bounds.Empty())
        return;
    std::vector<std::uint8_t> maskBits(static_cast<size_t>(bounds.Width()) * bounds.Height() * 4, 0);
    Canvas mask{maskBits.data(), bounds.Width(), bounds.Height(), bounds.Width() * 4, bounds.left, bounds.top};
    const Rgb on{255, 255, 255};
    for (size_t i = 0; i < points.size(); ++i)
        FillCapsule(mask, points[i > 0 ? i - 1 : 0], points[i], shape.width, bounds, on, Blend::Cover);
    const std::uint8_t factor[3] = {shape.colour.b, shape.colour.g, shape.colour.r};
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            if (!mask.At(x, y)[0])
                continue;
            std::uint8_t* pixel = canvas.At(x, y);
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>((pixel[c] * factor[c] + 127) / 255);
        }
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
        PaintRectangle(canvas, outline, region, false);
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
    if (stroke.kind == ShapeKind::Marker) {
        PaintMarker(canvas, stroke, {a, b}, clip);
        return;
    }
    if (const int edge = DarkEdgeWidth(stroke))
        FillCapsuleSmooth(canvas, a, b, stroke.width, clip, kDarkEdgeColour, edge);
    FillCapsuleSmooth(canvas, a, b, stroke.width, clip, stroke.colour);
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
    case ShapeKind::Marker:
        PaintMarker(canvas, shape, shape.points, clip);
        break;
    case ShapeKind::Pen: {
        if (shape.points.size() == 1) {
            PaintSegment(canvas, shape, shape.points[0], shape.points[0], clip);
            break;
        }
        // A light stroke's dark edge goes under all of it first, so that no segment's edge covers another's colour.
        const int edge = DarkEdgeWidth(shape);
        for (int pass = edge ? 0 : 1; pass < 2; ++pass)
            for (size_t i = 1; i < shape.points.size(); ++i)
                if (!Intersect(SegmentBounds(shape.points[i - 1], shape.points[i], shape.width, clip), clip).Empty())
                    FillCapsuleSmooth(canvas, shape.points[i - 1], shape.points[i], shape.width, clip,
                                      pass == 0 ? kDarkEdgeColour : shape.colour, pass == 0 ? edge : 0);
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
