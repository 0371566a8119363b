#include <gtest/gtest.h>

#include "capture/SelectionGeometry.h"
#include "support/Selections.h"

TEST(SelectionGeometry, DrawingGivesTheSameRegionInEveryDirection) {
    const Selection expected = Sel(100, 50, 200, 80);
    EXPECT_EQ(DrawnSelection(100, 50, 300, 130), expected);
    EXPECT_EQ(DrawnSelection(300, 130, 100, 50), expected);
    EXPECT_EQ(DrawnSelection(300, 50, 100, 130), expected);
    EXPECT_EQ(DrawnSelection(100, 130, 300, 50), expected);
    EXPECT_EQ(DrawnSelection(7, 7, 7, 7), Sel(7, 7, 0, 0)); // a click without a drag
}

TEST(SelectionGeometry, FrameIsOnePixelAroundAndReadsBackWithoutNegativeSizes) {
    const Selection s = Sel(10, 20, 30, 40);
    EXPECT_EQ(FramedBounds(s), (FrameBounds{9, 19, 32, 42}));
    EXPECT_EQ(SelectionOfFrame(FramedBounds(s)), s);
    EXPECT_EQ(SelectionOfFrame(FrameBounds{9, 19, 1, 0}), Sel(10, 20, 0, 0));
}

TEST(SelectionGeometry, HoverFindsCornersBeforeEdgesInOrder) {
    // Frame (frame included) from L=100, T=100 to R=300, B=200.
    const FrameBounds frame{100, 100, 200, 100};
    struct Case {
        int x, y;
        bool over;
        OverlayCursor cursor;
        int code;
    } cases[] = {
        {100, 100, true, OverlayCursor::SizeNWSE, TopLeftHandle},
        {93, 107, true, OverlayCursor::SizeNWSE, TopLeftHandle}, // both tolerances at their limit
        {92, 100, false, OverlayCursor::Cross, 9},               // one pixel further
        {107, 193, true, OverlayCursor::SizeNESW, BottomLeftHandle},
        {300, 200, true, OverlayCursor::SizeNWSE, BottomRightHandle},
        {307, 93, true, OverlayCursor::SizeNESW, TopRightHandle},
        {103, 150, true, OverlayCursor::SizeWE, LeftEdgeHandle},
        {104, 150, false, OverlayCursor::Cross, 9},
        {297, 150, true, OverlayCursor::SizeWE, RightEdgeHandle},
        {200, 97, true, OverlayCursor::SizeNS, TopEdgeHandle},
        {200, 203, true, OverlayCursor::SizeNS, BottomEdgeHandle},
        {200, 150, false, OverlayCursor::Cross, 9}, // inside: no handle, code kept
    };
    for (const Case& c : cases) {
        HoverResult result = HoverTest(frame, c.x, c.y, 9);
        EXPECT_EQ(result.overHandle, c.over) << c.x << "," << c.y;
        EXPECT_EQ(result.cursor, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(result.handleCode, c.code) << c.x << "," << c.y;
    }
    // A tiny frame: the top-left corner wins over every other rule.
    EXPECT_EQ(HoverTest(FrameBounds{50, 50, 4, 4}, 52, 52, 0).handleCode, TopLeftHandle);
}

TEST(SelectionGeometry, ResizeMovesDraggedEdgesAndSwapsWhenTheyPassTheFixedOnes) {
    // Stored selection from (100,100), 200 wide and 100 high: right 300, bottom 200.
    struct Case {
        int code, x, y;
        Selection drawn;
        int codeAfter;
    } cases[] = {
        {LeftEdgeHandle, 150, 0, Sel(150, 100, 150, 100), LeftEdgeHandle},
        {LeftEdgeHandle, 350, 0, Sel(300, 100, 50, 100), RightEdgeHandle}, // left passes right: right stays
        {RightEdgeHandle, 250, 0, Sel(100, 100, 150, 100), RightEdgeHandle},
        {RightEdgeHandle, 40, 0, Sel(40, 100, 60, 100), RightEdgeHandle}, // mirrors around the left edge
        {TopEdgeHandle, 0, 120, Sel(100, 120, 200, 80), TopEdgeHandle},
        {TopEdgeHandle, 0, 260, Sel(100, 200, 200, 60), BottomEdgeHandle},
        {BottomEdgeHandle, 0, 90, Sel(100, 90, 200, 10), BottomEdgeHandle},
        {TopLeftHandle, 120, 130, Sel(120, 130, 180, 70), TopLeftHandle},
        {TopLeftHandle, 320, 130, Sel(300, 130, 20, 70), TopRightHandle},
        {TopLeftHandle, 120, 230, Sel(120, 200, 180, 30), BottomLeftHandle},
        {TopLeftHandle, 320, 230, Sel(300, 200, 20, 30), BottomRightHandle},
        {TopRightHandle, 250, 260, Sel(100, 200, 150, 60), BottomRightHandle},
        {BottomLeftHandle, 310, 150, Sel(300, 100, 10, 50), BottomRightHandle},
        {BottomRightHandle, 50, 50, Sel(50, 50, 50, 50), BottomRightHandle},
    };
    for (const Case& c : cases) {
        Selection stored = Sel(100, 100, 200, 100);
        int code = c.code;
        EXPECT_EQ(ResizeSelection(stored, code, c.x, c.y), c.drawn) << "code " << c.code << " at " << c.x << "," << c.y;
        EXPECT_EQ(code, c.codeAfter) << "code " << c.code;
    }
}

TEST(SelectionGeometry, ALeftEdgeThatPassedTheRightOneKeepsItAsAnchor) {
    Selection stored = Sel(100, 100, 200, 100);
    int code = LeftEdgeHandle;
    ResizeSelection(stored, code, 350, 0);
    EXPECT_EQ(ResizeSelection(stored, code, 400, 0), Sel(300, 100, 100, 100));
    EXPECT_EQ(ResizeSelection(stored, code, 250, 0), Sel(250, 100, 50, 100)); // and mirrors back across it
}

TEST(SelectionGeometry, ConfirmPanelStaysInsideTheWindow) {
    struct Case {
        int x, y;
        Point at;
    } cases[] = {
        {100, 100, {110, 110}},   {1709, 100, {1719, 110}}, // exactly fits: 1709 + 201 + 10 = 1920
        {1710, 100, {1499, 110}},                           // one more and it goes left
        {100, 976, {110, 986}},                             // 976 + 94 + 10 = 1080
        {100, 977, {110, 873}},   {1900, 1070, {1689, 966}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceConfirmPanel(c.x, c.y, 201, 94, 1920, 1080), c.at) << c.x << "," << c.y;
}
