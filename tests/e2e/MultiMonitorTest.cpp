// Captures on a desktop of two monitors, one of them left of the primary one: negative coordinates are part of
// the frozen picture, and a selection there is stored with exactly its pixels.
#include "CaptureFixture.h"

using namespace e2e;

namespace {
class TwoMonitors : public Capture {
protected:
    // 124 pixels into the monitor left of the primary one, whose left edge is at -1024.
    POINT PatternPlace() const override { return POINT{-900, 100}; }
};
} // namespace

TEST_F(TwoMonitors, SelectionOnTheLeftMonitorIsStoredExactly) {
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    ASSERT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1024);
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, -850, 140, -650, 290)); // 200 x 150, starting 50,40 into the pattern
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 200);
    ASSERT_EQ(picture->height, 150);
    int worst = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            worst = std::max(worst, ChannelDistance(picture->At(x, y), PatternAt(50 + x, 40 + y)));
    EXPECT_EQ(worst, 0);
}

TEST_F(TwoMonitors, WholeDesktopSpansBothMonitors) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"InstantShot", 1);
    StartWithPattern();
    testdriver::Post(window, kHotKeyActionMessage, 0, 0);
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1024 + 1280);
    EXPECT_EQ(picture->height, 800);
    // The picture's origin is the desktop's top-left corner, on the left monitor.
    EXPECT_EQ(picture->At(1024 - 900 + 7, 100 + 9), PatternAt(7, 9));
}
