#include <gtest/gtest.h>

#include <algorithm>

#include "capture/SelectionNudge.h"
#include "support/Selections.h"

namespace {
constexpr int kWidth = 1920, kHeight = 1080;
} // namespace

TEST(SelectionNudge, ArrowsMoveOrGrowByTheirStepAndStayOnTheDesktop) {
    using D = NudgeDirection;
    struct Case {
        const char* what;
        Selection from;
        D direction;
        bool resize, ctrl;
        Selection to;
    } cases[] = {
        {"right by 1", Sel(100, 50, 200, 80), D::Right, false, false, Sel(101, 50, 200, 80)},
        {"left by 10", Sel(100, 50, 200, 80), D::Left, false, true, Sel(90, 50, 200, 80)},
        {"up by 1", Sel(100, 50, 200, 80), D::Up, false, false, Sel(100, 49, 200, 80)},
        {"down by 10", Sel(100, 50, 200, 80), D::Down, false, true, Sel(100, 60, 200, 80)},
        {"left stops at 0", Sel(4, 50, 200, 80), D::Left, false, true, Sel(0, 50, 200, 80)},
        {"up stops at 0", Sel(100, 0, 200, 80), D::Up, false, false, Sel(100, 0, 200, 80)},
        {"right stops at the edge", Sel(1715, 50, 200, 80), D::Right, false, true, Sel(1720, 50, 200, 80)},
        {"down stops at the edge", Sel(100, 1000, 200, 80), D::Down, false, false, Sel(100, 1000, 200, 80)},
        {"whole desktop stays", Sel(0, 0, kWidth, kHeight), D::Right, false, true, Sel(0, 0, kWidth, kHeight)},
        {"Shift grows the right edge", Sel(100, 50, 200, 80), D::Right, true, false, Sel(100, 50, 201, 80)},
        {"Shift shrinks the right edge", Sel(100, 50, 200, 80), D::Left, true, true, Sel(100, 50, 190, 80)},
        {"Shift grows the bottom edge", Sel(100, 50, 200, 80), D::Down, true, true, Sel(100, 50, 200, 90)},
        {"Shift shrinks the bottom edge", Sel(100, 50, 200, 80), D::Up, true, false, Sel(100, 50, 200, 79)},
        {"growing stops at the edge", Sel(1900, 50, 15, 80), D::Right, true, true, Sel(1900, 50, 20, 80)},
        {"growing stops at the bottom", Sel(100, 1075, 15, 3), D::Down, true, true, Sel(100, 1075, 15, 5)},
        // A size of 0 would store the whole desktop.
        {"shrinking keeps a pixel", Sel(100, 50, 5, 80), D::Left, true, true, Sel(100, 50, 1, 80)},
        {"shrinking keeps a row", Sel(100, 50, 5, 1), D::Up, true, false, Sel(100, 50, 5, 1)},
        {"a click does not move", Sel(300, 400, 0, 0), D::Right, false, false, Sel(300, 400, 0, 0)},
        {"nor grow", Sel(300, 400, 0, 0), D::Right, true, true, Sel(300, 400, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NudgeSelection(c.from, c.direction, c.resize, NudgeStep(c.ctrl), kWidth, kHeight), c.to) << c.what;
    }
}

TEST(SelectionNudge, PanelAnchorGoesWithTheNearerEdge) {
    const Selection before = Sel(100, 100, 200, 100); // right 300, bottom 200
    // Released at the bottom right: moving and growing both carry it.
    EXPECT_EQ(FollowNudge(Point{300, 200}, before, Sel(110, 100, 200, 100)), (Point{310, 200}));
    EXPECT_EQ(FollowNudge(Point{300, 200}, before, Sel(100, 100, 201, 101)), (Point{301, 201}));
    // Released at the top left: growing the right edge leaves it, moving carries it.
    EXPECT_EQ(FollowNudge(Point{100, 100}, before, Sel(100, 100, 210, 100)), (Point{100, 100}));
    EXPECT_EQ(FollowNudge(Point{100, 100}, before, Sel(99, 101, 200, 100)), (Point{99, 101}));
}

TEST(SelectionNudge, RepaintCoversEveryChangedPixelAndNotTheUnchangedInterior) {
    const FrameBounds before{99, 99, 2002, 1002}; // a large selection
    const FrameBounds after{100, 99, 2002, 1002}; // moved right by one
    const std::vector<FrameBounds> areas = NudgeRepaintAreas(before, after);
    auto covered = [&](int x, int y) {
        return std::any_of(areas.begin(), areas.end(), [&](const FrameBounds& a) {
            return a.left <= x && x < a.left + a.width && a.top <= y && y < a.top + a.height;
        });
    };
    auto inFrame = [](const FrameBounds& f, int x, int y) {
        return f.left <= x && x < f.left + f.width && f.top <= y && y < f.top + f.height;
    };
    auto onFrameLine = [&](const FrameBounds& f, int x, int y) {
        return inFrame(f, x, y) &&
               (x == f.left || y == f.top || x == f.left + f.width - 1 || y == f.top + f.height - 1);
    };
    long pixels = 0;
    for (const FrameBounds& a : areas)
        pixels += static_cast<long>(a.width) * a.height;
    EXPECT_LT(pixels, 20000); // strips, not the two million pixels inside
    // Every pixel whose look changes is covered: inside one frame only, or on either frame line.
    for (int y = 97; y < 1104; y += 1)
        for (int x : {97, 98, 99, 100, 101, 102, 500, 2099, 2100, 2101, 2102}) {
            const bool changes =
                inFrame(before, x, y) != inFrame(after, x, y) || onFrameLine(before, x, y) || onFrameLine(after, x, y);
            if (changes) {
                EXPECT_TRUE(covered(x, y)) << x << "," << y;
            }
        }
    EXPECT_FALSE(covered(1000, 500));
    // Frames far apart: both whole.
    const std::vector<FrameBounds> apart = NudgeRepaintAreas(FrameBounds{0, 0, 10, 10}, FrameBounds{50, 50, 10, 10});
    EXPECT_TRUE(std::find(apart.begin(), apart.end(), (FrameBounds{0, 0, 10, 10})) != apart.end());
    EXPECT_TRUE(std::find(apart.begin(), apart.end(), (FrameBounds{50, 50, 10, 10})) != apart.end());
}
