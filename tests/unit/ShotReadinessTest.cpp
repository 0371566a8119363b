// Whether the hook takes a region-shot press or lets it go on down the chain, from the main window's state.
#include <gtest/gtest.h>

#include "hotkeys/ShotReadiness.h"

TEST(ShotReadiness, TakesAPressOnlyWhenTheRegionShotActsOnIt) {
    struct Case {
        const char* what;
        bool armed, capturing, uploading, countdown, overlay;
        RegionPress press;
        bool armedAfter;
    } cases[] = {
        {"idle and armed: starts, and takes the re-arm", true, false, false, false, false, RegionPress::Starts, false},
        {"within the second after a capture began", false, false, false, false, false, RegionPress::Ignored, false},
        {"the overlay shows: ends it", false, true, false, false, true, RegionPress::Acts, false},
        {"the picture is being written", true, true, false, false, false, RegionPress::Ignored, true},
        {"the picture is being written, not armed", false, true, false, false, false, RegionPress::Ignored, false},
        {"the countdown runs: calls it off", false, false, false, true, false, RegionPress::Acts, false},
        {"the countdown runs while a picture is written", true, true, false, true, false, RegionPress::Acts, true},
        {"an upload runs: warns, keeps the re-arm", true, false, true, false, false, RegionPress::Acts, true},
        {"an upload runs, not armed", false, false, true, false, false, RegionPress::Ignored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotReadiness readiness;
        if (!c.armed) {
            EXPECT_TRUE(readiness.Disarm());
        }
        if (c.capturing)
            readiness.BeginCapture();
        readiness.SetUploading(c.uploading);
        EXPECT_EQ(readiness.OnRegionPress(c.countdown, c.overlay), c.press);
        EXPECT_EQ(readiness.Armed(), c.armedAfter);
    }
}

TEST(ShotReadiness, OnePressPerReArmAndNestedCapturesCountUntilTheLastEnds) {
    ShotReadiness readiness;
    EXPECT_EQ(readiness.OnRegionPress(false, false), RegionPress::Starts);
    EXPECT_EQ(readiness.OnRegionPress(false, false), RegionPress::Ignored);
    EXPECT_FALSE(readiness.Disarm()); // the main window's own request finds the re-arm taken
    readiness.Rearm();
    EXPECT_TRUE(readiness.Disarm());
    readiness.Rearm();
    readiness.BeginCapture();
    readiness.BeginCapture();
    readiness.EndCapture();
    EXPECT_EQ(readiness.OnRegionPress(false, false), RegionPress::Ignored);
    readiness.EndCapture();
    EXPECT_EQ(readiness.OnRegionPress(false, false), RegionPress::Starts);
}
