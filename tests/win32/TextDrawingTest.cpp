// Typed text as the stored picture gets it, drawn by GDI under Wine: a line that would cross the selection's right
// edge moves left whole, one wider than the selection wraps, and light letters get a dark edge.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/DrawingLayer.h"
#include "capture/TextLayout.h"

namespace {
constexpr Rgb kWhite{255, 255, 255};

Bitmap Filled(int width, int height, Rgb colour) {
    Bitmap bitmap = Bitmap::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride() + x * 4;
            pixel[0] = colour.b, pixel[1] = colour.g, pixel[2] = colour.r;
        }
    return bitmap;
}

Rgb PixelOf(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* pixel = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride() + x * 4;
    return Rgb{pixel[2], pixel[1], pixel[0]};
}

// A text typed at `at` in `clip`, measured as the overlay measures it, at the 96 DPI height.
Shape Typed(const std::wstring& letters, Point at, const PixelRect& clip, Rgb colour) {
    Shape text;
    text.kind = ShapeKind::Text;
    text.colour = colour;
    text.points = {at};
    text.clip = clip;
    text.text = letters;
    text.fontHeight = kTextHeight96;
    Bitmap scratch = Bitmap::Create(1, 1);
    BitmapDc dc(scratch);
    MeasureText(text, dc.get());
    return text;
}

// The stored picture of `clip` on a white desktop with the one text on it.
Bitmap StoredWith(const Shape& text, const PixelRect& clip) {
    const Bitmap desktop = Filled(clip.right + 50, clip.bottom + 50, kWhite);
    return CutOutWithShapes(desktop, clip, {text});
}

// The pixels the text changed, as a box; empty when none.
PixelRect ChangedBox(const Bitmap& picture) {
    PixelRect box;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (!(PixelOf(picture, x, y) == kWhite))
                box = Union(box, PixelRect{x, y, x + 1, y + 1});
    return box;
}
} // namespace

TEST(TypedText, ALineThatWouldCrossTheRightEdgeIsStoredWholeEndingAtTheEdge) {
    const PixelRect clip{0, 0, 200, 60};
    const std::wstring letters = L"Подпись у края";
    const Shape inMiddle = Typed(letters, Point{20, 10}, clip, Rgb{255, 0, 0});
    const Shape atEdge = Typed(letters, Point{170, 10}, clip, Rgb{255, 0, 0});
    ASSERT_GT(atEdge.textWidth, 60);
    ASSERT_LT(atEdge.textWidth, clip.Width());
    EXPECT_EQ(atEdge.lines.size(), 1u);
    EXPECT_EQ(TextOrigin(atEdge).x, clip.right - atEdge.textWidth);

    const Bitmap middle = StoredWith(inMiddle, clip), edge = StoredWith(atEdge, clip);
    const PixelRect middleBox = ChangedBox(middle), edgeBox = ChangedBox(edge);
    ASSERT_FALSE(middleBox.Empty());
    // The same letters, pixel for pixel, only further right: nothing of them is cut.
    const int shift = TextOrigin(atEdge).x - 20;
    EXPECT_EQ(edgeBox, (PixelRect{middleBox.left + shift, middleBox.top, middleBox.right + shift, middleBox.bottom}));
    int differing = 0;
    for (int y = middleBox.top; y < middleBox.bottom; ++y)
        for (int x = middleBox.left; x < middleBox.right; ++x)
            differing += PixelOf(middle, x, y) == PixelOf(edge, x + shift, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_LE(edgeBox.right, clip.right);
}

TEST(TypedText, ALineWiderThanTheSelectionWrapsIntoLinesThatAllFitInside) {
    const PixelRect clip{10, 10, 130, 250};
    const Shape text =
        Typed(L"Длинная подпись, которая не помещается в одну строку", Point{60, 20}, clip, Rgb{0, 0, 255});
    ASSERT_GE(text.lines.size(), 3u);
    EXPECT_LE(text.textWidth, clip.Width());
    EXPECT_EQ(text.textHeight, static_cast<int>(text.lines.size()) * text.lineHeight);
    const Point origin = TextOrigin(text);
    EXPECT_GE(origin.x, clip.left);
    EXPECT_LE(origin.x + text.textWidth, clip.right); // moved left as far as its widest line needs
    ASSERT_LE(origin.y + text.textHeight, clip.bottom);
    const Bitmap picture = StoredWith(text, clip);
    // Letters on every line's band.
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const int top = origin.y - clip.top + static_cast<int>(i) * text.lineHeight;
        bool inked = false;
        for (int y = top; y < top + text.lineHeight && !inked; ++y)
            for (int x = 0; x < picture.Width() && !inked; ++x)
                inked = !(PixelOf(picture, x, y) == kWhite);
        EXPECT_TRUE(inked) << "line " << i;
    }
}

TEST(TypedText, YellowAndWhiteLettersHaveADarkEdgeOnWhiteAndRedOnesNone) {
    struct Case {
        Rgb colour;
        bool edged;
    };
    const Case cases[] = {{{255, 255, 0}, true}, {{255, 255, 255}, true}, {{255, 0, 0}, false}};
    const PixelRect clip{0, 0, 160, 50};
    for (const Case& c : cases) {
        const Shape text = Typed(L"Жёлтый", Point{10, 10}, clip, c.colour);
        const Bitmap picture = StoredWith(text, clip);
        int dark = 0, coloured = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const Rgb p = PixelOf(picture, x, y);
                dark += p.r < 64 && p.g < 64 && p.b < 64 ? 1 : 0;
                coloured += p == c.colour ? 1 : 0;
            }
        SCOPED_TRACE(testing::Message() << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b));
        EXPECT_EQ(dark > 40, c.edged) << dark << " dark pixels";
        EXPECT_GT(coloured, 10); // the letters themselves keep their colour
    }
}
