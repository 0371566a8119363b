#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "capture/DrawingRaster.h"
#include "capture/DrawingShapes.h"
#include "platform/Bitmap.h"

// Paints the shapes that touch `region` (overlay coordinates) onto a bitmap that shows the overlay from
// (originX, originY) on, oldest first; `dc` has the bitmap selected, for the text.
void PaintShapes(const Bitmap& target, HDC dc, int originX, int originY, const std::vector<Shape>& shapes,
                 const PixelRect& region);
// The part `area` of `source` (clipped to it) in a new bitmap, with the shapes painted on it. A band of rows at a
// time, each painted while it is still in the cache: on a large picture that halves what the shapes cost.
Bitmap CutOutWithShapes(const Bitmap& source, const PixelRect& area, const std::vector<Shape>& shapes);
// A text shape's size in its font, measured with `dc`; an empty text is as wide as the caret.
void MeasureText(Shape& text, HDC dc);

// What the overlay shows inside the selection while something is drawn: the frozen pixels with the drawing on
// them, one frame of the selection's size. Made when the first shape begins and freed when none is left.
class DrawingLayer {
public:
    bool Active() const { return static_cast<bool>(bitmap_); }
    // Covers the selection's inside, made again only when that moved or changed size or the drawing changed as a
    // whole (undo, redo). `current` is the shape still being drawn, or none.
    void Cover(const Selection& inside, const Bitmap& frozen, const std::vector<Shape>& shapes, const Shape* current);
    // The frozen pixels and the drawing again, in `region` only.
    void Redraw(const PixelRect& region, const Bitmap& frozen, const std::vector<Shape>& shapes, const Shape* current);
    // One new pen or marker segment on top of what is there.
    void AddSegment(const Shape& stroke, Point a, Point b);
    void MarkStale() { stale_ = true; }
    void Release();
    HDC Dc() const { return dc_ ? dc_->get() : nullptr; }
    const PixelRect& Area() const { return area_; }
    Canvas View() const;

private:
    Bitmap bitmap_;
    std::optional<BitmapDc> dc_;
    PixelRect area_;
    bool stale_ = false;
};
