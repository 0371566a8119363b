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

TEST(AimingLayout, Texts) {
    EXPECT_EQ(SelectionSizeText(200, 180), L"200 \u00D7 180");
    EXPECT_EQ(ColourText(255, 8, 171), L"#FF08AB");
}
