// The scrolling capture's status window beside the selection: the first side with room, inside the monitor, never
// over the selection.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "capture/ScrollStatusPlace.h"

namespace {
struct Case {
    std::string name;
    PixelRect selection;
    std::optional<Point> expected;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

constexpr PixelRect kMonitor{0, 0, 1000, 800};
constexpr int kWidth = 150, kHeight = 50, kGap = 8;

class StatusPlace : public testing::TestWithParam<Case> {};

TEST_P(StatusPlace, GoesToTheFirstSideWithRoom) {
    const Case& c = GetParam();
    const std::optional<Point> at = PlaceBesideSelection(c.selection, kMonitor, kWidth, kHeight, kGap);
    ASSERT_EQ(at.has_value(), c.expected.has_value());
    if (!at)
        return;
    EXPECT_EQ(*at, *c.expected);
    const PixelRect window{at->x, at->y, at->x + kWidth, at->y + kHeight};
    const bool overlaps = window.left < c.selection.right && c.selection.left < window.right &&
                          window.top < c.selection.bottom && c.selection.top < window.bottom;
    EXPECT_FALSE(overlaps);
    EXPECT_TRUE(window.left >= kMonitor.left && window.right <= kMonitor.right && window.top >= kMonitor.top &&
                window.bottom <= kMonitor.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, StatusPlace,
    testing::Values(Case{"Right", {100, 100, 500, 600}, Point{508, 100}},
                    Case{"RightPushedUpFromTheBottom", {100, 780, 500, 800}, Point{508, 750}},
                    Case{"LeftWhenTheRightIsFull", {300, 100, 900, 600}, Point{142, 100}},
                    Case{"BelowWhenBothSidesAreFull", {100, 100, 950, 600}, Point{100, 608}},
                    Case{"AboveWhenOnlyTheTopHasRoom", {50, 200, 990, 800}, Point{50, 142}},
                    Case{"NowhereWhenTheSelectionFillsTheMonitor", {0, 0, 1000, 800}, std::nullopt}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
} // namespace
