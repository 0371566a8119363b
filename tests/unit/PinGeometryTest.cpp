#include <gtest/gtest.h>

#include <vector>

#include "capture/PinGeometry.h"

namespace {
PixelRect R(int left, int top, int right, int bottom) {
    return PixelRect{left, top, right, bottom};
}
} // namespace

TEST(PinGeometry, WheelNotchesStepZoomAndOpacityWithinTheirBounds) {
    struct Case {
        int from, notches, zoom, opacity;
    } cases[] = {
        {100, 1, 110, 100}, {100, -1, 90, 90},  {100, 3, 130, 100}, {20, -1, 10, 20},
        {10, -5, 10, 20},   {790, 1, 800, 100}, {800, 4, 800, 100}, {30, -1, 20, 20},
        {50, 2, 70, 70},    {100, 0, 100, 100}, {95, 1, 100, 100}, // off the steps: back onto them with the first notch
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextPinZoom(c.from, c.notches), c.zoom) << c.from << " " << c.notches;
        EXPECT_EQ(NextPinOpacity(std::min(c.from, 100), c.notches), c.opacity) << c.from << " " << c.notches;
    }
}

TEST(PinGeometry, ZoomedSizesAreRoundedAndSmoothingHappensOnlyBelowFullSize) {
    EXPECT_EQ(ZoomedLength(1920, 100), 1920);
    EXPECT_EQ(ZoomedLength(1920, 110), 2112);
    EXPECT_EQ(ZoomedLength(333, 10), 33);
    EXPECT_EQ(ZoomedLength(5, 10), 1); // 0.5 rounds up
    EXPECT_EQ(ZoomedLength(3, 10), 1); // never empty
    EXPECT_EQ(ZoomedLength(1000, 800), 8000);
    EXPECT_TRUE(SmoothAtZoom(90));
    EXPECT_FALSE(SmoothAtZoom(100));
    EXPECT_FALSE(SmoothAtZoom(800));
    EXPECT_EQ(AlphaOfOpacity(100), 255);
    EXPECT_EQ(AlphaOfOpacity(20), 51);
    EXPECT_EQ(AlphaOfOpacity(50), 128);
}

TEST(PinGeometry, TheFrameLiesOutsideThePicturesPixels) {
    EXPECT_EQ(PinWindowAt(Point{100, 200}, 40, 30, 100), R(99, 199, 141, 231));
    EXPECT_EQ(PinWindowAt(Point{100, 200}, 40, 30, 200), R(99, 199, 181, 261));
}

TEST(PinGeometry, ZoomKeepsThePicturePointUnderThePointerInPlace) {
    // A 200 x 100 picture with its top-left pixel at (101, 51).
    const PixelRect at100 = PinWindowAt(Point{101, 51}, 200, 100, 100);
    struct Case {
        Point pointer;
        int to;
    } cases[] = {{{101, 51}, 200}, {{300, 150}, 200}, {{201, 101}, 110},
                 {{150, 60}, 50},  {{201, 101}, 800}, {{250, 140}, 10}};
    for (const Case& c : cases) {
        const PixelRect zoomed = ZoomAroundPointer(at100, c.pointer, 200, 100, 100, c.to);
        EXPECT_EQ(zoomed.Width(), ZoomedLength(200, c.to) + 2 * kPinFrame);
        EXPECT_EQ(zoomed.Height(), ZoomedLength(100, c.to) + 2 * kPinFrame);
        // The picture pixel under the pointer before, and the one under it after (nearest-neighbour mapping).
        const int beforeX = c.pointer.x - 101, beforeY = c.pointer.y - 51;
        const int afterX = (c.pointer.x - zoomed.left - kPinFrame) * 200 / ZoomedLength(200, c.to);
        const int afterY = (c.pointer.y - zoomed.top - kPinFrame) * 100 / ZoomedLength(100, c.to);
        // Within one shown pixel, which below 100 % covers several of the picture's.
        const int tolerance = 1 + 100 / c.to;
        EXPECT_NEAR(afterX, beforeX, tolerance) << c.pointer.x << " to " << c.to;
        EXPECT_NEAR(afterY, beforeY, tolerance) << c.pointer.y << " to " << c.to;
    }
    // In and out again comes back to the same window.
    const Point pointer{180, 90};
    const PixelRect in = ZoomAroundPointer(at100, pointer, 200, 100, 100, 300);
    EXPECT_EQ(ZoomAroundPointer(in, pointer, 200, 100, 300, 100), at100);
}

TEST(PinGeometry, FineWheelDeltasAddUpToWholeNotches) {
    WheelNotches wheel;
    EXPECT_EQ(wheel.Add(120), 1);
    EXPECT_EQ(wheel.Add(-240), -2);
    EXPECT_EQ(wheel.Add(60), 0);
    EXPECT_EQ(wheel.Add(60), 1);
    EXPECT_EQ(wheel.Add(-30), 0);
    EXPECT_EQ(wheel.Add(-90), -1);
    EXPECT_EQ(wheel.Add(360), 3);
}

TEST(PinGeometry, APinWhoseMonitorWentAwayMovesOntoTheNearestOne) {
    const std::vector<PixelRect> one = {R(0, 0, 1920, 1040)};
    const std::vector<PixelRect> two = {R(-1280, 0, 0, 984), R(0, 0, 1920, 1040)};
    struct Case {
        const char* what;
        PixelRect window;
        std::vector<PixelRect> monitors;
        PixelRect kept;
    } cases[] = {
        {"on the monitor", R(100, 100, 300, 200), one, R(100, 100, 300, 200)},
        {"partly on it", R(1800, 100, 2000, 200), one, R(1800, 100, 2000, 200)},
        {"left monitor gone", R(-900, 300, -700, 400), one, R(0, 300, 200, 400)},
        {"right of every monitor", R(2500, 900, 2700, 1100), one, R(1720, 840, 1920, 1040)},
        {"nearest of two", R(-2000, 100, -1900, 200), two, R(-1280, 100, -1180, 200)},
        {"larger than the monitor", R(-3000, -50, 0, 1950), one, R(0, 0, 3000, 2000)},
        {"no monitor known", R(-900, 300, -700, 400), {}, R(-900, 300, -700, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnAMonitor(c.window, c.monitors), c.kept) << c.what;
}

TEST(PinGeometry, TheClipboardsPinStartsAtThePointerAndStaysInsideItsMonitor) {
    const PixelRect monitor = R(-1280, 0, 0, 984);
    EXPECT_EQ(PlaceInside(Point{-1000, 100}, 302, 202, monitor), R(-1000, 100, -698, 302));
    EXPECT_EQ(PlaceInside(Point{-100, 900}, 302, 202, monitor), R(-302, 782, 0, 984));
    EXPECT_EQ(PlaceInside(Point{-1000, 100}, 2000, 202, monitor), R(-1280, 100, 720, 302));
}
