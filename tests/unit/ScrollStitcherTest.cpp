// Stitching the grabs of a scrolling window: synthetic windows with a fixed header and footer over content that
// scrolls by known steps; the stitched picture must be the whole content with the header and footer once, row for
// row, also where the content repeats rows (which puts a match by a few rows at the wrong place).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/ScrollStitcher.h"

namespace {
constexpr int kWidth = 6;
constexpr std::uint32_t kBlank = 0xFFFFFFFF;

using Rows = std::vector<std::vector<std::uint32_t>>;

// A row that no other row equals, unless `tag` repeats.
std::vector<std::uint32_t> DistinctRow(std::uint32_t tag) {
    std::vector<std::uint32_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x)
        row[static_cast<size_t>(x)] = tag * 2654435761u + static_cast<std::uint32_t>(x) * 40503u;
    return row;
}

Rows DistinctRows(int count, std::uint32_t firstTag) {
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(DistinctRow(firstTag + static_cast<std::uint32_t>(i)));
    return rows;
}

// Text-like content: short distinct lines between runs of blank rows, and a striped band whose rows repeat every 3.
Rows ContentWithRepeatedRows(int height) {
    Rows rows;
    for (int y = 0; static_cast<int>(rows.size()) < height; ++y) {
        const int phase = y % 60;
        if (phase < 25)
            rows.push_back(std::vector<std::uint32_t>(kWidth, kBlank));
        else if (phase < 45)
            rows.push_back(DistinctRow(static_cast<std::uint32_t>(1000 + (phase % 3))));
        else
            rows.push_back(DistinctRow(static_cast<std::uint32_t>(5000 + y)));
    }
    return rows;
}

// A window `header + view + footer` rows high over the content, scrolled down to `offset` (clamped at the end).
struct Window {
    Rows header, content, footer;
    int view;

    std::vector<std::uint32_t> Grab(int offset) const {
        offset = std::min(offset, static_cast<int>(content.size()) - view);
        std::vector<std::uint32_t> pixels;
        auto put = [&](const std::vector<std::uint32_t>& row) { pixels.insert(pixels.end(), row.begin(), row.end()); };
        for (const auto& row : header)
            put(row);
        for (int y = 0; y < view; ++y)
            put(content[static_cast<size_t>(offset + y)]);
        for (const auto& row : footer)
            put(row);
        return pixels;
    }
    int Height() const { return static_cast<int>(header.size() + footer.size()) + view; }
    PixelView View(const std::vector<std::uint32_t>& pixels) const {
        return PixelView{reinterpret_cast<const std::uint8_t*>(pixels.data()), kWidth, Height(), kWidth * 4};
    }
    Rows Whole() const {
        Rows rows = header;
        rows.insert(rows.end(), content.begin(), content.end());
        rows.insert(rows.end(), footer.begin(), footer.end());
        return rows;
    }
};

Rows Picture(ScrollStitcher& stitcher) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(stitcher.Width()) * stitcher.Height());
    const int height = stitcher.Height();
    stitcher.MoveInto(reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4);
    Rows rows;
    for (int y = 0; y < height; ++y)
        rows.emplace_back(pixels.begin() + y * kWidth, pixels.begin() + (y + 1) * kWidth);
    return rows;
}

// Scrolls the window by `steps` (the last repeated) until a grab moves nothing, as the capture does.
Rows ScrollToTheEnd(const Window& window, const std::vector<int>& steps, ScrollStitcher& stitcher) {
    int offset = 0;
    std::vector<std::uint32_t> grab = window.Grab(offset);
    stitcher.Begin(window.View(grab));
    for (size_t step = 0;; ++step) {
        offset += steps[std::min(step, steps.size() - 1)];
        grab = window.Grab(offset);
        const StitchStep result = stitcher.Add(window.View(grab));
        if (result == StitchStep::NoMove)
            break;
        EXPECT_EQ(result, StitchStep::Appended) << "step " << step;
        if (result != StitchStep::Appended || step > 1000)
            break;
    }
    return Picture(stitcher);
}

struct Case {
    std::string name;
    int header, footer, view;
    std::vector<int> steps;
    bool repeatedRows;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ScrollStitching : public testing::TestWithParam<Case> {};

TEST_P(ScrollStitching, PictureIsTheWholeContentWithHeaderAndFooterOnce) {
    const Case& c = GetParam();
    Window window{DistinctRows(c.header, 1), c.repeatedRows ? ContentWithRepeatedRows(400) : DistinctRows(400, 100),
                  DistinctRows(c.footer, 50), c.view};
    ScrollStitcher stitcher;
    const Rows picture = ScrollToTheEnd(window, c.steps, stitcher);
    const Rows whole = window.Whole();
    ASSERT_EQ(picture.size(), whole.size());
    for (size_t y = 0; y < whole.size(); ++y)
        ASSERT_EQ(picture[y], whole[y]) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScrollStitching,
    testing::Values(Case{"HeaderOnly", 12, 0, 80, {9}, false}, Case{"HeaderAndFooter", 10, 7, 90, {13}, false},
                    Case{"NeitherWithUnevenSteps", 0, 0, 70, {5, 17, 3, 30}, false},
                    Case{"RepeatedRowsSmallSteps", 8, 5, 50, {4}, true},
                    Case{"RepeatedRowsStepsOfTheStripesPeriod", 8, 0, 64, {3, 6, 9}, true},
                    // The content starts with blank rows that stand still under the header at first.
                    Case{"RepeatedRowsBigSteps", 6, 6, 100, {37}, true}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ScrollStitcher, FixedRowsAreFoundFromTheFirstTwoGrabs) {
    Window window{DistinctRows(11, 1), DistinctRows(300, 100), DistinctRows(4, 50), 60};
    ScrollStitcher stitcher;
    std::vector<std::uint32_t> grab = window.Grab(0);
    stitcher.Begin(window.View(grab));
    grab = window.Grab(10);
    ASSERT_EQ(stitcher.Add(window.View(grab)), StitchStep::Appended);
    EXPECT_EQ(stitcher.HeaderRows(), 11);
    EXPECT_EQ(stitcher.FooterRows(), 4);
    EXPECT_EQ(stitcher.Height(), window.Height() + 10);
}

TEST(ScrollStitcher, AWindowThatDoesNotMoveKeepsTheOneGrab) {
    Window window{DistinctRows(5, 1), DistinctRows(50, 100), {}, 50};
    ScrollStitcher stitcher;
    std::vector<std::uint32_t> grab = window.Grab(0);
    stitcher.Begin(window.View(grab));
    EXPECT_EQ(stitcher.Add(window.View(grab)), StitchStep::NoMove);
    EXPECT_EQ(Picture(stitcher), window.Whole());
}

TEST(ScrollStitcher, AGrabSharingNoRowsEndsWithWhatWasStitched) {
    Window window{DistinctRows(5, 1), DistinctRows(300, 100), {}, 40};
    ScrollStitcher stitcher;
    std::vector<std::uint32_t> grab = window.Grab(0);
    stitcher.Begin(window.View(grab));
    grab = window.Grab(10);
    ASSERT_EQ(stitcher.Add(window.View(grab)), StitchStep::Appended);
    // The content changed on its own: other rows under the same header.
    Window changed{window.header, DistinctRows(300, 9000), {}, 40};
    grab = changed.Grab(0);
    EXPECT_EQ(stitcher.Add(changed.View(grab)), StitchStep::NoMatch);
    // A scroll farther than the view shares nothing either.
    grab = window.Grab(10 + 40);
    EXPECT_EQ(stitcher.Add(window.View(grab)), StitchStep::NoMatch);
    Rows expected = window.header;
    expected.insert(expected.end(), window.content.begin(), window.content.begin() + 50);
    EXPECT_EQ(Picture(stitcher), expected);
}

TEST(ScrollStitcher, TheHeightLimitCutsThePictureWithItsFooterAtTheBottom) {
    Window window{DistinctRows(10, 1), DistinctRows(1000, 100), DistinctRows(5, 50), 50};
    ScrollStitcher stitcher(200);
    std::vector<std::uint32_t> grab = window.Grab(0);
    stitcher.Begin(window.View(grab));
    StitchStep step = StitchStep::Appended;
    for (int offset = 20; step == StitchStep::Appended; offset += 20) {
        grab = window.Grab(offset);
        step = stitcher.Add(window.View(grab));
    }
    EXPECT_EQ(step, StitchStep::LimitReached);
    ASSERT_EQ(stitcher.Height(), 200);
    Rows expected = window.header;
    expected.insert(expected.end(), window.content.begin(), window.content.begin() + 185);
    expected.insert(expected.end(), window.footer.begin(), window.footer.end());
    EXPECT_EQ(Picture(stitcher), expected);
}

TEST(ScrollStitcher, AStripAtTheRightThatChangesWithEveryStepIsLeftOut) {
    // A scroll bar drawn inside the content: its two columns show a thumb that moves down as the content moves up.
    constexpr int kStrip = 2;
    Window window{DistinctRows(8, 1), ContentWithRepeatedRows(300), DistinctRows(6, 50), 60};
    auto grab = [&](int offset) {
        std::vector<std::uint32_t> pixels = window.Grab(offset);
        const int thumb = window.header.size() + std::min(offset, 240) * window.view / 300;
        for (int y = static_cast<int>(window.header.size()); y < window.Height() - 6; ++y)
            for (int x = kWidth - kStrip; x < kWidth; ++x)
                pixels[static_cast<size_t>(y * kWidth + x)] = y >= thumb && y < thumb + 12 ? 0x00404040 : 0x00E0E0E0;
        return pixels;
    };
    ScrollStitcher stitcher;
    std::vector<std::uint32_t> pixels = grab(0);
    stitcher.Begin(window.View(pixels));
    StitchStep step = StitchStep::Appended;
    for (int offset = 15; step == StitchStep::Appended; offset += 15) {
        pixels = grab(offset);
        step = stitcher.Add(window.View(pixels));
    }
    EXPECT_EQ(step, StitchStep::NoMove);
    ASSERT_EQ(stitcher.Width(), kWidth - kStrip);
    const int height = stitcher.Height();
    std::vector<std::uint32_t> picture(static_cast<size_t>(stitcher.Width()) * height);
    stitcher.MoveInto(reinterpret_cast<std::uint8_t*>(picture.data()), (kWidth - kStrip) * 4);
    const Rows whole = window.Whole();
    ASSERT_EQ(height, static_cast<int>(whole.size()));
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(std::vector<std::uint32_t>(picture.begin() + y * (kWidth - kStrip),
                                             picture.begin() + (y + 1) * (kWidth - kStrip)),
                  std::vector<std::uint32_t>(whole[static_cast<size_t>(y)].begin(),
                                             whole[static_cast<size_t>(y)].end() - kStrip))
            << "row " << y;
}

TEST(ScrollStitcher, RowsDifferingInOnePixelHashApart) {
    std::vector<std::uint32_t> row(1920, 0x00336699);
    const std::uint64_t plain = HashRow(row.data(), 1920);
    for (size_t x : {size_t{0}, size_t{1}, size_t{7}, size_t{1000}, size_t{1919}}) {
        std::vector<std::uint32_t> other = row;
        other[x] ^= 1;
        EXPECT_NE(HashRow(other.data(), 1920), plain) << "pixel " << x;
    }
}
} // namespace
