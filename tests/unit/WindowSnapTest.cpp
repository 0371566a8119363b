#include <gtest/gtest.h>

#include "capture/WindowSnap.h"
#include "support/Selections.h"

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

// Each step of the pointer or of Ctrl repaints where the highlight was and where it is now, and nothing when it stays.
TEST(WindowSnap, TheHighlightFollowsThePointerWhileCtrlIsHeldAndAnswersWhatToRepaint) {
    const std::vector<WindowBounds> windows = {{100, 100, 300, 200}, {0, 0, 1920, 1080}};
    const Selection small = Sel(100, 100, 200, 100), desktop = Sel(0, 0, 1920, 1080);
    struct Step {
        const char* what;
        bool ctrl;
        Point point;
        std::optional<Selection> highlighted;
        std::vector<FrameBounds> repaint;
    } steps[] = {
        {"no Ctrl, no highlight", false, {150, 150}, std::nullopt, {}},
        {"Ctrl goes down over the small window", true, {150, 150}, small, {Box(100, 100, 200, 100)}},
        {"a move inside it changes nothing", true, {160, 160}, small, {}},
        {"onto the desktop's window", true, {1000, 900}, desktop, {Box(100, 100, 200, 100), Box(0, 0, 1920, 1080)}},
        {"Ctrl goes up", false, {1000, 900}, std::nullopt, {Box(0, 0, 1920, 1080)}},
        {"and stays up", false, {150, 150}, std::nullopt, {}},
    };
    WindowSnap snap;
    for (const Step& step : steps) {
        EXPECT_EQ(snap.Follow(step.ctrl, step.point, windows, 1920, 1080), step.repaint) << step.what;
        EXPECT_EQ(snap.Highlighted(), step.highlighted) << step.what;
    }
}

TEST(WindowSnap, AClickOnAWindowSelectsItAndTakesTheHighlightAway) {
    const std::vector<WindowBounds> windows = {{100, 100, 300, 200}};
    WindowSnap snap;
    (void)snap.Follow(true, Point{150, 150}, windows, 1920, 1080);
    const WindowSnap::Snapped missed = snap.Click(Point{50, 50}, windows, 1920, 1080);
    EXPECT_FALSE(missed.window);
    EXPECT_TRUE(missed.repaint.empty());
    EXPECT_TRUE(snap.Highlighted()); // a click beside every window leaves the highlight as it was

    const WindowSnap::Snapped hit = snap.Click(Point{150, 150}, windows, 1920, 1080);
    EXPECT_EQ(hit.window, Sel(100, 100, 200, 100));
    EXPECT_EQ(hit.repaint, std::vector<FrameBounds>{Box(100, 100, 200, 100)});
    EXPECT_FALSE(snap.Highlighted());
}
