#include <gtest/gtest.h>

#include "capture/AimingLayout.h"

TEST(AimingLayout, MagnifierShowsAnOddNumberOfPixelsForAbout120AtEveryDpi) {
    struct Case {
        unsigned dpi;
        int cells;
    } cases[] = {{96, 15}, {120, 19}, {144, 23}, {192, 31}, {0, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(MagnifierCells(c.dpi), c.cells) << c.dpi;
        EXPECT_EQ(MagnifierCells(c.dpi) % 2, 1);
    }
}

TEST(AimingLayout, MagnifierFlipsToStayOnThePointersMonitor) {
    const FrameBounds left{0, 0, 1024, 768};      // a monitor left of
    const FrameBounds right{1024, 0, 1920, 1080}; // the primary, in overlay coordinates
    struct Case {
        const char* what;
        Point pointer;
        FrameBounds monitor;
        Point at;
    } cases[] = {
        {"below right", {100, 100}, left, {120, 120}},
        {"flipped left at the monitor's right edge", {1000, 100}, left, {858, 120}},
        {"not onto the next monitor", {1010, 700}, left, {868, 526}},
        {"flipped above at the bottom", {1500, 1070}, right, {1520, 896}},
        {"the right monitor's own left edge", {1030, 10}, right, {1050, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceMagnifier(c.pointer, 122, 154, c.monitor), c.at) << c.what;
    }
}

TEST(AimingLayout, APointBelongsToTheMonitorHoldingItElseTheNearest) {
    // A tall monitor left of a wider one whose top is lower, as the virtual desktop may have them.
    const std::vector<FrameBounds> monitors{{0, 0, 1024, 1280}, {1024, 200, 1920, 1080}};
    struct Case {
        const char* what;
        Point point;
        int monitor;
    } cases[] = {
        {"inside the left one", {10, 10}, 0},
        {"the left one's last column", {1023, 500}, 0},
        {"the right one's first column", {1024, 500}, 1},
        {"in the gap above the right one, next to the left one", {1030, 100}, 0},
        {"in the gap above the right one, far from the left one", {1500, 150}, 1},
        {"above the right one near its top edge, off the left one", {2800, 150}, 1},
        {"below the right one, past the left one's bottom", {2000, 1400}, 1},
        {"off the desktop to the left", {-50, 300}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorAt(monitors, c.point), c.monitor) << c.what;
    EXPECT_EQ(MonitorAt({}, Point{0, 0}), -1);
}

TEST(AimingLayout, SizeLabelSitsAboveThenBelowThenInside) {
    struct Case {
        const char* what;
        FrameBounds frame;
        Point at;
    } cases[] = {
        {"above", {99, 99, 202, 102}, {99, 77}},
        {"below at the top", {9, 9, 202, 102}, {9, 113}},
        {"inside when the selection fills the height", {-1, -1, 1922, 1082}, {0, 2}},
        {"kept on the desktop sideways", {1899, 500, 22, 22}, {1860, 478}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceSizeLabel(c.frame, 60, 20, 1920, 1080), c.at) << c.what;
    }
}

TEST(AimingLayout, AnAidLiesUnderAPanelWhenTheyShareAPixel) {
    const std::vector<FrameBounds> panels{{300, 300, 100, 30}, {300, 334, 170, 28}}; // the confirm panel, the tool bar
    struct Case {
        const char* what;
        FrameBounds box;
        bool under;
    } cases[] = {
        {"apart", {0, 0, 122, 154}, false},
        {"touching the panel's left edge from outside", {178, 300, 122, 154}, false},
        {"one column into the panel", {179, 300, 122, 154}, true},
        {"over the tool bar only", {460, 350, 122, 154}, true},
        {"right of the panel, one row into the tool bar", {420, 329, 20, 6}, true},
        {"below both", {300, 362, 122, 154}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiesUnder(c.box, panels), c.under) << c.what;
    EXPECT_FALSE(LiesUnder(FrameBounds{300, 300, 10, 10}, {})) << "no panels shown";
}

TEST(AimingLayout, Texts) {
    EXPECT_EQ(SelectionSizeText(200, 180), L"200 \u00D7 180");
    EXPECT_EQ(ColourText(255, 8, 171), L"#FF08AB");
}
