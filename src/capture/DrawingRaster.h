#pragma once
// Shapes rasterised onto 32-bit pixels (blue, green, red, unused). Pen strokes and arrows have smooth edges: a pixel
// a stroke covers fully takes its colour exactly, one it covers in part a blend by how much; rectangles, pixelate
// blocks and the marker (a highlighter: what lies beneath multiplied by its colour) have hard edges. Light
// rectangles, arrows and pen strokes lie on a thin dark edge (DarkEdgeWidth). Text is the platform's to draw;
// everything else is here.
#include <cstdint>
#include <vector>

#include "capture/DrawingShapes.h"

// Pixels that show the overlay area from (originX, originY) on: overlay point (x, y) is pixel
// (x - originX, y - originY).
struct Canvas {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int originX = 0;
    int originY = 0;
    PixelRect Area() const { return PixelRect{originX, originY, originX + width, originY + height}; }
    std::uint8_t* At(int x, int y) const {
        return pixels + static_cast<size_t>(y - originY) * stride + static_cast<size_t>(x - originX) * 4;
    }
};

// The shape's pixels inside `region` (and its own clip); text shapes are left to the caller.
void PaintShape(Canvas& canvas, const Shape& shape, const PixelRect& region);
// One pen or marker segment, as the stroke paints it. A marker multiplies what lies beneath by its colour once per
// pass: a marker stroke being drawn is painted whole again where it grows (PaintShape), not segment on segment.
void PaintSegment(Canvas& canvas, const Shape& stroke, Point a, Point b, const PixelRect& region);

// The mean colour of each block of `block` pixels in `area` (inside the canvas), rows of blocks from its top-left
// corner; blocks cut by the area's right or bottom edge average the pixels they have. Rounded half up.
std::vector<Rgb> PixelateMeans(const Canvas& canvas, const PixelRect& area, int block);
// The area of a pixelate shape: its dragged rectangle inside its clip.
PixelRect PixelateArea(const Shape& shape);
