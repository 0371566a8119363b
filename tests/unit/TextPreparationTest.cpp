// The picture's preparation for the recogniser and the text it hands the clipboard.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/GreyImage.h"
#include "recognition/RecognisedText.h"
#include "recognition/RecognitionLanguage.h"
#include "recognition/TextPreparation.h"

namespace {
GreyImage Plain(int width, int height, std::uint8_t level) {
    GreyImage picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, level);
    return picture;
}

// Rows [top, bottom) get a few "letters": 2 px wide bars 3 px apart.
void DrawLine(GreyImage& picture, int top, int bottom, std::uint8_t ink) {
    for (int y = top; y < bottom; ++y)
        for (int x = 4; x + 2 < picture.width - 4; x += 5)
            picture.pixels[y * picture.width + x] = picture.pixels[y * picture.width + x + 1] = ink;
}

int CountLevel(const GreyImage& picture, std::uint8_t level) {
    int n = 0;
    for (std::uint8_t v : picture.pixels)
        n += v == level;
    return n;
}
} // namespace

TEST(GreyImage, CutsTheRectangleOutOfBgraPixelsClippedToThePicture) {
    // 3 x 2 pixels: pure blue, green, red, white, black, grey.
    const std::vector<std::uint8_t> bgra = {255, 0,   0,   0, 0, 255, 0, 0, 0,   0,   255, 0,
                                            255, 255, 255, 0, 0, 0,   0, 0, 128, 128, 128, 0};
    const PixelView view{bgra.data(), 3, 2, 12};
    const GreyImage all = GreyOf(view, 0, 0, 3, 2);
    ASSERT_EQ(all.width, 3);
    ASSERT_EQ(all.height, 2);
    EXPECT_EQ(std::vector<int>(all.pixels.begin(), all.pixels.end()), (std::vector<int>{29, 149, 77, 255, 0, 128}));
    const GreyImage corner = GreyOf(view, 1, 1, 10, 10); // runs off the picture: clipped
    EXPECT_EQ(corner.width, 2);
    EXPECT_EQ(corner.height, 1);
    EXPECT_EQ(corner.At(1, 0), 128);
    EXPECT_TRUE(GreyOf(view, 5, 0, 2, 2).Empty());
}

TEST(TextPreparation, FindsTheLinesAndJoinsADotToItsLetters) {
    GreyImage picture = Plain(60, 40, 240);
    DrawLine(picture, 3, 4, 20);   // the dots of "й" one row above the letters
    DrawLine(picture, 5, 14, 20);  // the first line
    DrawLine(picture, 20, 31, 20); // the second
    const int threshold = InkThreshold(picture);
    EXPECT_GE(threshold, 20); // ink is at or below it
    EXPECT_LT(threshold, 240);
    const std::vector<LineRows> lines = FindTextLines(picture, threshold, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].top, 3);
    EXPECT_EQ(lines[0].bottom, 14);
    EXPECT_EQ(lines[1].top, 20);
    EXPECT_EQ(lines[1].bottom, 31);
    EXPECT_EQ(CapitalHeightOf(lines), 9); // the median line, 11 rows, without its descender share
    EXPECT_EQ(CapitalHeightOf({{0, 1}, {5, 7}}), 0) << "rules are not text";
    // Dots two and three rows above their letters join them; a thin rule further away is a line of its own.
    for (int gap : {2, 3}) {
        GreyImage dotted = Plain(60, 30, 240);
        DrawLine(dotted, 2, 4, 20);
        DrawLine(dotted, 4 + gap, 16, 20);
        EXPECT_EQ(FindTextLines(dotted, InkThreshold(dotted), false).size(), 1u) << gap;
    }
    GreyImage ruled = Plain(60, 30, 240);
    DrawLine(ruled, 2, 3, 20);
    DrawLine(ruled, 8, 20, 20);
    EXPECT_EQ(FindTextLines(ruled, InkThreshold(ruled), false).size(), 2u);
}

TEST(TextPreparation, ScalesSmallTextUpInvertsLightOnDarkAndAddsGround) {
    struct Case {
        const char* name;
        std::uint8_t ground, ink;
        int lineHeight;
        bool inverted;
        double scale;
        TextLayout layout;
    } cases[] = {
        {"UI text, dark on light", 240, 20, 14, false, 30.0 / 11, TextLayout::Lines},
        {"UI text, light on dark", 30, 230, 14, true, 30.0 / 11, TextLayout::Lines},
        {"large text stays", 255, 0, 40, false, 1.0, TextLayout::Lines},
        {"tiny specks are not blown up past four times", 255, 0, 4, false, 4.0, TextLayout::Lines},
    };
    for (const Case& c : cases) {
        GreyImage picture = Plain(100, c.lineHeight + 10, c.ground);
        DrawLine(picture, 5, 5 + c.lineHeight, c.ink);
        const PreparedPicture prepared = PrepareForReading(picture);
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(prepared.image.Empty());
        EXPECT_EQ(prepared.inverted, c.inverted);
        EXPECT_NEAR(prepared.scale, c.scale, 1e-9);
        EXPECT_EQ(prepared.layout, c.layout);
        // Dark text on the ground's level, a margin of it all round.
        const std::uint8_t ground = c.inverted ? 255 - c.ground : c.ground;
        EXPECT_EQ(prepared.image.At(0, 0), ground);
        EXPECT_EQ(prepared.image.At(prepared.image.width - 1, prepared.image.height - 1), ground);
        EXPECT_NEAR(prepared.image.width, 100 * c.scale + 24, 1.0);
        EXPECT_GT(CountLevel(prepared.image, c.inverted ? 255 - c.ink : c.ink), 0);
    }
}

TEST(TextPreparation, AFewLinesAreReadOneByOneInBandsThatCoverThePictureAndManyAsABlock) {
    GreyImage picture = Plain(80, 60, 250);
    DrawLine(picture, 4, 16, 10);
    DrawLine(picture, 24, 36, 10);
    DrawLine(picture, 44, 56, 10);
    const PreparedPicture prepared = PrepareForReading(picture);
    ASSERT_EQ(prepared.layout, TextLayout::Lines);
    ASSERT_EQ(prepared.lines.size(), 3u);
    // Scale 3 (capitals of 9 rows from lines of 12), then the 12 px margin: the gaps' middles are rows 20 and 40.
    EXPECT_NEAR(prepared.scale, 30.0 / 9, 1e-9);
    EXPECT_EQ(prepared.lines[0].top, 0);
    EXPECT_EQ(prepared.lines[0].bottom, prepared.lines[1].top);
    EXPECT_EQ(prepared.lines[1].top, static_cast<int>(std::lround(20 * prepared.scale)) + 12);
    EXPECT_EQ(prepared.lines[1].bottom, static_cast<int>(std::lround(40 * prepared.scale)) + 12);
    EXPECT_EQ(prepared.lines[2].bottom, prepared.image.height);

    GreyImage page = Plain(80, 20 * static_cast<int>(kMostLinesReadOneByOne + 1), 250);
    for (std::size_t line = 0; line <= kMostLinesReadOneByOne; ++line)
        DrawLine(page, static_cast<int>(line) * 20 + 4, static_cast<int>(line) * 20 + 16, 10);
    const PreparedPicture block = PrepareForReading(page);
    EXPECT_EQ(block.layout, TextLayout::Block);
    EXPECT_TRUE(block.lines.empty());
}

TEST(TextPreparation, NothingToReadInAFlatOrTooLowSelection) {
    EXPECT_TRUE(PrepareForReading(Plain(200, 50, 128)).image.Empty()) << "one level all over";
    GreyImage low = Plain(200, kSmallestReadableHeight - 1, 255);
    DrawLine(low, 1, 6, 0);
    EXPECT_TRUE(PrepareForReading(low).image.Empty()) << "under 8 px high";
    EXPECT_TRUE(PrepareForReading(GreyImage{}).image.Empty());
}

TEST(TextPreparation, ScalingKeepsFlatAreasAndEdgesInOrder) {
    GreyImage picture = Plain(4, 2, 200);
    picture.pixels[2] = picture.pixels[3] = picture.pixels[6] = picture.pixels[7] = 0; // right half black
    const GreyImage twice = Scaled(picture, 2.0);
    ASSERT_EQ(twice.width, 8);
    ASSERT_EQ(twice.height, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(twice.At(0, y), 200);
        EXPECT_EQ(twice.At(7, y), 0);
        for (int x = 1; x < 8; ++x)
            EXPECT_LE(twice.At(x, y), twice.At(x - 1, y)) << "no ringing at " << x;
    }
}

TEST(RecognisedText, KeepsLinesAndSeparatesWordsBySingleSpaces) {
    struct Case {
        const wchar_t* read;
        const wchar_t* clipboard;
    } cases[] = {
        {L"Hello  world\n", L"Hello world"},
        {L"  Привет,\tмир \n\nHello\u00a0world 2026\n\n", L"Привет, мир\r\nHello world 2026"},
        {L"one\r\ntwo\rthree\u2029four", L"one\r\ntwo\r\nthree\r\nfour"},
        {L"a\fb\x01"
         L"c",
         L"a bc"},
        {L" \n\t\n", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardTextOf(c.read), c.clipboard) << testing::PrintToString(std::wstring(c.read));
    EXPECT_EQ(FirstLineOf(L"first line\r\nsecond"), L"first line");
    EXPECT_EQ(FirstLineOf(L"only"), L"only");
}

TEST(RecognisedText, LookAlikeLettersTakeTheScriptOfTheirWordOrLine) {
    struct Case {
        const wchar_t* read;
        const wchar_t* fixed;
    } cases[] = {
        {L"Press \u0415nter to save", L"Press Enter to save"},             // a Cyrillic capital in a Latin word
        {L"\u0421\u043da\u0442\u044c", L"\u0421\u043d\u0430\u0442\u044c"}, // a Latin "a" in a Russian word
        {L"Select \u0430\u043f area of the screen", L"Select an area of the screen"}, // look-alikes alone: the line's
        {L"\u0424\u0430\u0439\u043b OK \u0441\u043e\u0445\u0440\u0430\u043d\u0451\u043d",
         L"\u0424\u0430\u0439\u043b \u041e\u041a \u0441\u043e\u0445\u0440\u0430\u043d\u0451\u043d"},
        {L"Glimmet \u0441\u043d\u0438\u043c\u043e\u043a\nOK",
         L"Glimmet \u0441\u043d\u0438\u043c\u043e\u043a\nOK"}, // a tie, a line of its own
        {L"3.7 \u041c\u0411, 1920x1080", L"3.7 \u041c\u0411, 1920x1080"},
        {L"\u0420\u0430\u0437\u043c\u0435\u0440 1920 x 1080", L"\u0420\u0430\u0437\u043c\u0435\u0440 1920 x 1080"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithConsistentScripts(c.read), c.fixed) << testing::PrintToString(std::wstring(c.read));
}

TEST(RecognitionLanguage, StoredNumbersAndModels) {
    EXPECT_EQ(RecognitionLanguageOf(0), RecognitionLanguage::RussianAndEnglish);
    EXPECT_EQ(RecognitionLanguageOf(1), RecognitionLanguage::Russian);
    EXPECT_EQ(RecognitionLanguageOf(2), RecognitionLanguage::English);
    EXPECT_EQ(RecognitionLanguageOf(7), RecognitionLanguage::RussianAndEnglish) << "an unknown number: the default";
    EXPECT_EQ(ModelNamesOf(RecognitionLanguage::RussianAndEnglish), (std::vector<std::string>{"rus", "eng"}));
    EXPECT_EQ(ModelNamesOf(RecognitionLanguage::Russian), (std::vector<std::string>{"rus"}));
    EXPECT_EQ(ModelNamesOf(RecognitionLanguage::English), (std::vector<std::string>{"eng"}));
}
