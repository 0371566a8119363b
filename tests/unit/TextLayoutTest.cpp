// A typed text's layout: where its lines break, where its block lies in the selection, which colours get an edge.
#include <gtest/gtest.h>

#include <string>

#include "capture/TextLayout.h"

namespace {
// Every letter 10 pixels wide.
std::vector<int> EvenExtents(const std::wstring& text) {
    std::vector<int> extents;
    for (size_t i = 0; i < text.size(); ++i)
        extents.push_back(static_cast<int>(i + 1) * 10);
    return extents;
}

// The lines as their letters, joined by '|'.
std::wstring Joined(const std::wstring& text, const std::vector<TextLine>& lines) {
    std::wstring out;
    for (const TextLine& line : lines)
        out += (out.empty() ? L"" : L"|") + text.substr(line.begin, line.end - line.begin);
    return out;
}
} // namespace

TEST(TextLayout, LinesBreakAfterTheLastSpaceThatFitsOrInsideAWordTooLongForTheRoom) {
    struct Case {
        const wchar_t* text;
        int room;
        const wchar_t* lines;
    };
    const Case cases[] = {
        {L"abc def", 70, L"abc def"},         // fits exactly
        {L"abc def", 69, L"abc|def"},         // one pixel short: breaks at the space, which goes
        {L"abc def ghi", 80, L"abc def|ghi"}, // the space right after a full line is the break
        {L"abcdefgh", 30, L"abc|def|gh"},     // no space: inside the word
        {L"ab cdefghij", 40, L"ab|cdef|ghij"},
        {L"abc", 5, L"a|b|c"}, // a letter at least on every line
        {L"", 50, L""},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        const std::vector<TextLine> lines = BreakLines(text, EvenExtents(text), c.room);
        EXPECT_EQ(Joined(text, lines), c.lines) << "room " << c.room;
        for (const TextLine& line : lines)
            EXPECT_TRUE(line.width <= c.room || line.end - line.begin == 1) << line.width;
    }
    // Widths are taken from the extents, so uneven letters count as they are.
    const std::wstring text = L"iW i";
    const std::vector<TextLine> lines = BreakLines(text, {3, 20, 25, 28}, 22);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (TextLine{0, 2, 20}));
    EXPECT_EQ(lines[1], (TextLine{3, 4, 3}));
}

TEST(TextLayout, ABlockThatWouldCrossTheSelectionsEdgeMovesInsideAndStaysAtTheTypedPlaceOtherwise) {
    struct Case {
        Point typedAt;
        int width, height;
        Point origin;
    };
    const PixelRect clip{100, 50, 300, 150};
    const Case cases[] = {
        {{120, 60}, 50, 20, {120, 60}},   // inside: where it was typed
        {{280, 60}, 50, 20, {250, 60}},   // past the right edge: the edge minus its width
        {{120, 140}, 50, 20, {120, 130}}, // past the bottom: up as far
        {{290, 145}, 50, 20, {250, 130}},
        {{110, 60}, 260, 20, {100, 60}}, // wider than the selection: from its left edge
        {{110, 60}, 50, 130, {110, 50}}, // taller: from its top
    };
    for (const Case& c : cases) {
        Shape text;
        text.kind = ShapeKind::Text;
        text.points = {c.typedAt};
        text.clip = clip;
        text.textWidth = c.width;
        text.textHeight = c.height;
        EXPECT_EQ(TextOrigin(text), c.origin) << c.typedAt.x << "," << c.typedAt.y;
        const PixelRect bounds = ShapeBounds(text);
        EXPECT_EQ(bounds,
                  Intersect(PixelRect{c.origin.x, c.origin.y, c.origin.x + c.width, c.origin.y + c.height}, clip));
    }
}

TEST(TextLayout, YellowAndWhiteGetADarkEdgeThatGrowsWithTheLettersAndOtherColoursNone) {
    struct Case {
        Rgb colour;
        int fontHeight;
        int outline;
    };
    const Case cases[] = {
        {{255, 255, 0}, 20, 1}, {{255, 255, 255}, 20, 1}, {{255, 255, 255}, 30, 2}, {{255, 255, 0}, 40, 2},
        {{255, 0, 0}, 20, 0},   {{0, 255, 0}, 20, 0},     {{0, 0, 255}, 40, 0},     {{0, 0, 0}, 20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOutlineWidth(c.colour, c.fontHeight), c.outline)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b) << " at " << c.fontHeight;
}
