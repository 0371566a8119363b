// The overlay's selection driven as the mouse and the keys drive it, and what each step asks to repaint.
#include <gtest/gtest.h>

#include <vector>

#include "capture/OverlaySelection.h"
#include "support/Selections.h"

namespace {
constexpr int kWidth = 1920, kHeight = 1080;

// A shown overlay with nothing selected yet.
OverlaySelection Shown() {
    OverlaySelection selection;
    selection.Reset(kWidth, kHeight);
    selection.RestBelow(kHeight);
    selection.Rest();
    return selection;
}

// A selection drawn from (100, 100) to (300, 250) and released there.
OverlaySelection Drawn() {
    OverlaySelection selection = Shown();
    (void)selection.Press(Point{100, 100}, true);
    (void)selection.Drag(Point{300, 250});
    (void)selection.Release(Point{300, 250});
    return selection;
}
} // namespace

TEST(OverlaySelection, ADragDrawsFromTheAnchorAndRepaintsTheFramesItLeavesAndTakes) {
    OverlaySelection selection = Shown();
    EXPECT_EQ(selection.Frame(), Box(0, kHeight + 10, kWidth, kHeight)); // resting below the window
    EXPECT_EQ(selection.Press(Point{100, 100}, true), std::vector<FrameBounds>{Box(0, kHeight + 10, kWidth, kHeight)});
    EXPECT_TRUE(selection.ButtonDown());
    EXPECT_FALSE(selection.Finished());
    EXPECT_EQ(selection.Drag(Point{60, 40}), (std::vector<FrameBounds>{Box(99, 99, 0, 0), Box(59, 39, 42, 62)}));
    EXPECT_EQ(selection.Drag(Point{300, 250}), (std::vector<FrameBounds>{Box(59, 39, 42, 62), Box(99, 99, 202, 152)}));
    EXPECT_TRUE(selection.Release(Point{300, 250}).empty()); // released where the last move was
    EXPECT_EQ(selection.Current(), Sel(100, 100, 200, 150));
    EXPECT_TRUE(selection.Finished());
    EXPECT_EQ(selection.PanelAnchor(), (Point{300, 250}));
}

TEST(OverlaySelection, AReleaseAwayFromTheLastMoveEndsTheDragThere) {
    OverlaySelection selection = Shown();
    (void)selection.Press(Point{100, 100}, true);
    (void)selection.Drag(Point{200, 200});
    EXPECT_EQ(selection.Release(Point{250, 220}),
              (std::vector<FrameBounds>{Box(99, 99, 102, 102), Box(99, 99, 152, 122)}));
    EXPECT_EQ(selection.Current(), Sel(100, 100, 150, 120));
}

TEST(OverlaySelection, TheHoverFindsTheHandlesAndAPressOnOneResizes) {
    struct Case {
        const char* what;
        Point pointer;
        bool toolAims;
        OverlayCursor cursor;
    } cases[] = {
        {"top-left corner", {99, 99}, false, OverlayCursor::SizeNWSE},
        {"right edge", {301, 170}, false, OverlayCursor::SizeWE},
        {"bottom edge", {200, 251}, false, OverlayCursor::SizeNS},
        {"inside", {200, 170}, false, OverlayCursor::Cross},
        {"an edge a drawing tool takes", {301, 170}, true, OverlayCursor::Cross},
    };
    for (const Case& c : cases) {
        OverlaySelection selection = Drawn();
        EXPECT_EQ(selection.Hover(c.pointer, c.toolAims), c.cursor) << c.what;
        EXPECT_EQ(selection.Cursor(), c.cursor) << c.what;
    }

    OverlaySelection selection = Drawn();
    (void)selection.Hover(Point{301, 170}, false);
    EXPECT_TRUE(selection.Press(Point{301, 170}, true).empty()); // the frame stays until the pointer moves
    (void)selection.Drag(Point{401, 170});
    (void)selection.Release(Point{401, 170});
    EXPECT_EQ(selection.Current(), Sel(100, 100, 301, 150)) << "the right edge followed the pointer";

    OverlaySelection fixed = Drawn();
    (void)fixed.Hover(Point{301, 170}, false);
    (void)fixed.Press(Point{301, 170}, false); // without adjusting, a press there draws anew
    (void)fixed.Release(Point{320, 190});
    EXPECT_EQ(fixed.Current(), Sel(301, 170, 19, 20));
}

TEST(OverlaySelection, ASnappedWindowStaysWhileTheButtonIsDown) {
    OverlaySelection selection = Shown();
    EXPECT_EQ(selection.Snap(Sel(50, 60, 400, 300), Point{200, 200}),
              (std::vector<FrameBounds>{Box(0, kHeight + 10, kWidth, kHeight), Box(49, 59, 402, 302)}));
    EXPECT_TRUE(selection.Drag(Point{500, 500}).empty());
    EXPECT_TRUE(selection.Release(Point{500, 500}).empty());
    EXPECT_EQ(selection.Current(), Sel(50, 60, 400, 300));
    EXPECT_TRUE(selection.Finished());
}

TEST(OverlaySelection, LosingTheMouseEndsTheDragWhereItStands) {
    OverlaySelection selection = Shown();
    (void)selection.Press(Point{100, 100}, true);
    (void)selection.Drag(Point{180, 160});
    selection.LoseMouse();
    EXPECT_FALSE(selection.ButtonDown());
    EXPECT_EQ(selection.Current(), Sel(100, 100, 80, 60));
}

TEST(OverlaySelection, ArrowsMoveOnlyAFinishedSelectionAndThePanelAnchorFollows) {
    OverlaySelection selection = Drawn();
    const std::vector<FrameBounds> moved = selection.Nudge(NudgeDirection::Right, false, true, kWidth, kHeight);
    EXPECT_EQ(moved, NudgeRepaintAreas(Box(99, 99, 202, 152), Box(109, 99, 202, 152)));
    EXPECT_EQ(selection.Current(), Sel(110, 100, 200, 150));
    EXPECT_EQ(selection.PanelAnchor(), (Point{310, 250}));

    OverlaySelection atTheEdge = Shown();
    (void)atTheEdge.Press(Point{1700, 900}, true);
    (void)atTheEdge.Release(Point{1920, 1080});
    EXPECT_TRUE(atTheEdge.Nudge(NudgeDirection::Right, false, false, kWidth, kHeight).empty()) << "on the edge";
    (void)atTheEdge.Nudge(NudgeDirection::Left, false, false, kWidth, kHeight);
    EXPECT_EQ(atTheEdge.PanelAnchor(), (Point{1919, 1080})) << "the anchor follows the edge it is nearer to";

    OverlaySelection dragging = Drawn();
    (void)dragging.Press(Point{600, 600}, true);
    EXPECT_TRUE(dragging.Nudge(NudgeDirection::Right, false, false, kWidth, kHeight).empty());

    OverlaySelection click = Shown();
    (void)click.Press(Point{600, 600}, true);
    (void)click.Release(Point{600, 600});
    EXPECT_TRUE(click.Nudge(NudgeDirection::Down, false, false, kWidth, kHeight).empty()) << "a click has no area";
}

TEST(OverlaySelection, AResetForgetsTheSizeAndRestsTheFrameBelowTheDesktop) {
    OverlaySelection selection = Drawn();
    (void)selection.Hover(Point{99, 99}, false);
    selection.Reset(kWidth, kHeight);
    EXPECT_EQ(selection.Current().width, 0);
    EXPECT_EQ(selection.Current().height, 0);
    EXPECT_EQ(selection.Frame().top, kHeight);
    EXPECT_EQ(selection.Cursor(), OverlayCursor::Cross);
    EXPECT_FALSE(selection.Finished());
}
