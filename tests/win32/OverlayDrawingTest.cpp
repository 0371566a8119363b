// The overlay's drawing answers each event with a verdict: whether the event was its own, what to repaint, what to
// do with the mouse and whether the cursor is to be chosen again. Driven in-process on a frozen desktop.
#include <gtest/gtest.h>

#include <windows.h>

#include "capture/DrawingToolBar.h"
#include "capture/OverlayDrawing.h"
#include "support/Selections.h"

namespace {
MSG KeyDown(WPARAM key) {
    return MSG{nullptr, WM_KEYDOWN, key, 0, 0, {}};
}
} // namespace

TEST(OverlayDrawing, EachEventAnswersWhatTheOverlayDoes) {
    FrozenDesktop frozen;
    ASSERT_TRUE(frozen.Freeze());
    frozen.Darken();
    OverlayDrawing drawing(frozen);
    const Selection selection = Sel(100, 100, 200, 150);

    struct Key {
        const char* what;
        WPARAM key;
        bool finished;
        bool mine;
        bool hoverAgain;
    } keys[] = {
        {"Esc with no tool goes on to cancel", VK_ESCAPE, true, false, false},
        {"a tool's key before the selection is finished", 'R', false, false, false},
        {"a letter that is no tool's", 'Q', true, false, false},
        {"R chooses the rectangle", 'R', true, true, true},
        {"C takes the next colour", 'C', true, true, false},
    };
    for (const Key& k : keys) {
        const DrawingVerdict verdict = drawing.OnKey(KeyDown(k.key), selection, k.finished);
        EXPECT_EQ(verdict.mine, k.mine) << k.what;
        EXPECT_EQ(verdict.hoverAgain, k.hoverAgain) << k.what;
        EXPECT_EQ(verdict.mouse, DrawingVerdict::Mouse::Keep) << k.what;
    }

    EXPECT_FALSE(drawing.OnButtonDown(Point{50, 50}, selection, true).mine) << "outside the selection";
    const DrawingVerdict down = drawing.OnButtonDown(Point{120, 120}, selection, true);
    EXPECT_TRUE(down.mine);
    EXPECT_EQ(down.mouse, DrawingVerdict::Mouse::Capture);
    ASSERT_FALSE(down.repaint.empty());
    EXPECT_TRUE(drawing.Dragging());
    const DrawingVerdict up = drawing.OnButtonUp(Point{200, 180}, selection);
    EXPECT_EQ(up.mouse, DrawingVerdict::Mouse::Release);
    EXPECT_FALSE(drawing.Dragging());
    ASSERT_EQ(drawing.Shapes().size(), 1u);
    ASSERT_FALSE(up.repaint.empty());
    EXPECT_EQ(up.repaint.back(), ShapeBounds(drawing.Shapes().back())) << "the committed shape is repainted";
    EXPECT_EQ(drawing.Shapes().back().colour, DrawingColour(1)) << "in the colour C took";

    const DrawingVerdict esc = drawing.OnKey(KeyDown(VK_ESCAPE), selection, true);
    EXPECT_TRUE(esc.mine) << "Esc puts the chosen tool down first";
    EXPECT_FALSE(esc.hoverAgain);
    EXPECT_FALSE(drawing.PutToolDown().mine) << "and then there is none to put down";

    EXPECT_TRUE(drawing.OnToolBarCommand(kChooseToolCommand + static_cast<int>(DrawingTool::Pen)).hoverAgain);
    EXPECT_TRUE(drawing.OnToolBarCommand(kCycleColourCommand).mine);
    EXPECT_FALSE(drawing.OnToolBarCommand(kChooseToolCommand + 99).mine);
    frozen.Release();
}
