#include <gtest/gtest.h>

#include "capture/WindowSnap.h"

namespace {
Selection Sel(int left, int top, int width, int height) {
    Selection s;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    return s;
}
} // namespace

TEST(WindowSnap, TheTopmostWindowHoldingThePointIsChosenAndClippedToTheDesktop) {
    const std::vector<WindowBounds> windows = {
        {100, 100, 300, 200},   // a small window on top
        {50, 50, 800, 600},     // a large one below it
        {-200, 900, 400, 1300}, // one hanging off the bottom left
        {0, 0, 1920, 1080},     // the desktop's own window at the bottom
    };
    struct Case {
        const char* what;
        Point point;
        std::optional<Selection> chosen;
    } cases[] = {
        {"the window on top", {150, 150}, Sel(100, 100, 200, 100)},
        {"its right edge is outside it", {300, 150}, Sel(50, 50, 750, 550)},
        {"the one below where the top one ends", {700, 500}, Sel(50, 50, 750, 550)},
        {"clipped to the desktop", {10, 1000}, Sel(0, 900, 400, 180)},
        {"the desktop's window", {1500, 50}, Sel(0, 0, 1920, 1080)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowSelectionAt(windows, c.point, 1920, 1080), c.chosen) << c.what;
    }
    EXPECT_FALSE(WindowSelectionAt({{100, 100, 300, 200}}, Point{50, 50}, 1920, 1080)); // no window there
    EXPECT_FALSE(WindowSelectionAt({}, Point{50, 50}, 1920, 1080));
}
