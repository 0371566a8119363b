#pragma once
// What the user draws on the overlay, in overlay coordinates (the frozen picture's pixels): the shapes, their
// colours and the bounds each one can touch. A shape belongs to the frozen picture, not to the frame: moving the
// selection shows more or less of it, and it never reaches outside the selection it was drawn in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/SelectionGeometry.h"

// Pixels from left/top up to, not including, right/bottom.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const PixelRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);
PixelRect RectOfSelection(const Selection& selection);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

enum class ShapeKind { Rectangle, Arrow, Pen, Marker, Text, Pixelate };

// One line of a typed text: its letters [begin, end) and its width in pixels.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
    bool operator==(const TextLine& other) const {
        return begin == other.begin && end == other.end && width == other.width;
    }
};

struct Shape {
    ShapeKind kind = ShapeKind::Rectangle;
    Rgb colour;
    int width = 3;             // the stroke in pixels; the block size of a pixelate
    std::vector<Point> points; // the press and the pointer (two), or every point of a pen or marker stroke
    PixelRect clip;            // the selection it was drawn in
    // Text: typed at points[0], in the UI face at this pixel height, measured when typed. Its block (textWidth x
    // textHeight, the outline and the caret's room included) lies at TextOrigin: inside the clip where it fits.
    std::wstring text;
    int fontHeight = 0;
    int textWidth = 0;
    int textHeight = 0;
    std::vector<TextLine> lines; // from the block's top, lineHeight apart, `outline` in from its left
    int lineHeight = 0;
    int outline = 0; // the dark edge around light letters, in pixels
    int caretX = 0;  // from the block's left, on the last line
    // Pixelate: the mean of each block, rows of blocks from the area's top-left corner, taken when it was drawn.
    std::vector<Rgb> blocks;
};

// Light colours (yellow, white) get a thin dark edge around what they draw, so that they show on white.
bool NeedsDarkEdge(Rgb colour);
constexpr Rgb kDarkEdgeColour{0, 0, 0};
// The dark edge of a rectangle, arrow or pen stroke in pixels: a third of its width, none on other colours.
int DarkEdgeWidth(const Shape& shape);

// The rectangle a rectangle or pixelate spans between its two points, both included.
PixelRect DraggedArea(const Shape& shape);
// Where a text's block lies: at the point it was typed, moved left and up as far as it needs to stay inside its
// clip, never past the clip's left or top edge.
Point TextOrigin(const Shape& text);
// Every pixel the shape may change, inside its clip.
PixelRect ShapeBounds(const Shape& shape);
// The pixels a pen or marker segment from a to b may change, inside the clip.
PixelRect SegmentBounds(Point a, Point b, int width, const PixelRect& clip);

// Sizes at 96 DPI, scaled to the selection's DPI when a shape is begun.
constexpr int kStrokeWidth96 = 3;
constexpr int kMarkerWidth96 = 16;
constexpr int kPixelateBlock96 = 12;
constexpr int kTextHeight96 = 20;
int ScaleToDpi(int value96, unsigned dpi);
