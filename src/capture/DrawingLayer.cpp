#include "capture/DrawingLayer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "capture/TextLayout.h"
#include "platform/Look.h"

namespace {
HFONT TextFont(int height) {
    LOGFONTW logFont{};
    logFont.lfHeight = -height;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Grey edges, not ClearType's coloured ones: the picture is looked at on other screens.
    logFont.lfQuality = ANTIALIASED_QUALITY;
    wcscpy_s(logFont.lfFaceName, look::UiFaceName());
    return CreateFontIndirectW(&logFont);
}

void DrawLines(HDC dc, int left, int top, const Shape& text) {
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const TextLine& line = text.lines[i];
        ExtTextOutW(dc, left, top + static_cast<int>(i) * text.lineHeight, 0, nullptr, text.text.c_str() + line.begin,
                    static_cast<UINT>(line.end - line.begin), nullptr);
    }
}

void PaintText(HDC dc, int originX, int originY, const Shape& text, const PixelRect& region) {
    const PixelRect clip = Intersect(region, text.clip);
    if (clip.Empty() || text.text.empty() || text.points.empty())
        return;
    UniqueGdi<HFONT> font(TextFont(text.fontHeight));
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left - originX, clip.top - originY, clip.right - originX, clip.bottom - originY);
    SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const Point origin = TextOrigin(text);
    const int left = origin.x + text.outline - originX, top = origin.y + text.outline - originY;
    if (const int edge = text.outline) {
        // Light letters get a dark edge: the letters in the dark colour around them first.
        SetTextColor(dc, RGB(kDarkEdgeColour.r, kDarkEdgeColour.g, kDarkEdgeColour.b));
        for (int dy = -edge; dy <= edge; dy += edge)
            for (int dx = -edge; dx <= edge; dx += edge)
                if (dx || dy)
                    DrawLines(dc, left + dx, top + dy, text);
    }
    SetTextColor(dc, RGB(text.colour.r, text.colour.g, text.colour.b));
    DrawLines(dc, left, top, text);
    RestoreDC(dc, saved);
    GdiFlush(); // before the next shape writes the pixels directly
}

void PaintOne(Canvas& canvas, HDC dc, const Shape& shape, const PixelRect& area) {
    if (Intersect(ShapeBounds(shape), area).Empty())
        return;
    if (shape.kind == ShapeKind::Text)
        PaintText(dc, canvas.originX, canvas.originY, shape, area);
    else
        PaintShape(canvas, shape, area);
}

void CopyFrozen(const Bitmap& frozen, const Canvas& canvas, const PixelRect& region) {
    const PixelRect r = Intersect(Intersect(region, canvas.Area()), PixelRect{0, 0, frozen.Width(), frozen.Height()});
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(canvas.At(r.left, y), frozen.Bits() + static_cast<size_t>(y) * frozen.Stride() + r.left * 4,
                    static_cast<size_t>(r.Width()) * 4);
}
} // namespace

void PaintShapes(const Bitmap& target, HDC dc, int originX, int originY, const std::vector<Shape>& shapes,
                 const PixelRect& region) {
    Canvas canvas{target.Bits(), target.Width(), target.Height(), target.Stride(), originX, originY};
    const PixelRect area = Intersect(region, canvas.Area());
    if (area.Empty())
        return;
    GdiFlush();
    for (const Shape& shape : shapes)
        PaintOne(canvas, dc, shape, area);
}

Bitmap CutOutWithShapes(const Bitmap& source, const PixelRect& wanted, const std::vector<Shape>& shapes) {
    constexpr int kBandRows = 32;
    const PixelRect area = Intersect(wanted, PixelRect{0, 0, source.Width(), source.Height()});
    Bitmap part = Bitmap::Create(area.Width(), area.Height());
    if (!part)
        return part;
    BitmapDc dc(part);
    const Canvas canvas{part.Bits(), part.Width(), part.Height(), part.Stride(), area.left, area.top};
    for (int top = area.top; top < area.bottom; top += kBandRows) {
        const PixelRect band{area.left, top, area.right, std::min(area.bottom, top + kBandRows)};
        CopyFrozen(source, canvas, band);
        PaintShapes(part, dc.get(), area.left, area.top, shapes, band);
    }
    GdiFlush();
    return part;
}

void MeasureText(Shape& text, HDC dc) {
    UniqueGdi<HFONT> font(TextFont(text.fontHeight));
    HGDIOBJ old = SelectObject(dc, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::vector<int> extents(text.text.size());
    SIZE extent{};
    if (!text.text.empty())
        GetTextExtentExPointW(dc, text.text.c_str(), static_cast<int>(text.text.size()), 0, nullptr, extents.data(),
                              &extent);
    SelectObject(dc, old);
    // The outline on both sides, italic overhang and the caret after the last letter stay inside.
    text.outline = TextOutlineWidth(text.colour, text.fontHeight);
    const int margins = 2 * text.outline + metrics.tmOverhang + std::max(2, text.fontHeight / 4);
    // A line wider than the selection wraps; one that only crosses its right edge moves left (TextOrigin).
    text.lines = BreakLines(text.text, extents, text.clip.Width() - margins);
    text.lineHeight = std::max<int>(metrics.tmHeight, text.fontHeight);
    int widest = 0;
    for (const TextLine& line : text.lines)
        widest = std::max(widest, line.width);
    text.textWidth = widest + margins;
    text.textHeight = std::max<int>(1, static_cast<int>(text.lines.size())) * text.lineHeight + 2 * text.outline;
    text.caretX = text.outline + (text.lines.empty() ? 0 : text.lines.back().width);
}

Canvas DrawingLayer::View() const {
    return Canvas{bitmap_.Bits(), bitmap_.Width(), bitmap_.Height(), bitmap_.Stride(), area_.left, area_.top};
}

void DrawingLayer::Cover(const Selection& inside, const Bitmap& frozen, const std::vector<Shape>& shapes,
                         const Shape* current) {
    const PixelRect wanted = RectOfSelection(inside);
    if (wanted.Empty())
        return;
    if (bitmap_ && wanted == area_ && !stale_)
        return;
    if (!bitmap_ || wanted.Width() != area_.Width() || wanted.Height() != area_.Height()) {
        dc_.reset(); // deselected before the bitmap goes
        bitmap_ = Bitmap::Create(wanted.Width(), wanted.Height());
        if (!bitmap_) {
            area_ = PixelRect{};
            return;
        }
        dc_.emplace(bitmap_);
    }
    area_ = wanted;
    stale_ = false;
    Redraw(area_, frozen, shapes, current);
}

void DrawingLayer::Redraw(const PixelRect& region, const Bitmap& frozen, const std::vector<Shape>& shapes,
                          const Shape* current) {
    if (!bitmap_)
        return;
    const PixelRect r = Intersect(region, area_);
    if (r.Empty())
        return;
    GdiFlush();
    CopyFrozen(frozen, View(), r);
    PaintShapes(bitmap_, Dc(), area_.left, area_.top, shapes, r);
    if (current) {
        Canvas canvas = View();
        PaintOne(canvas, Dc(), *current, r);
    }
}

void DrawingLayer::AddSegment(const Shape& stroke, Point a, Point b) {
    if (!bitmap_)
        return;
    Canvas canvas = View();
    PaintSegment(canvas, stroke, a, b, area_);
}

void DrawingLayer::Release() {
    dc_.reset();
    bitmap_.Release();
    area_ = PixelRect{};
    stale_ = false;
}
