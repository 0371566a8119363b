#include <gtest/gtest.h>

#include "app/TrayMenuModel.h"
#include "support/TrayMenuCases.h"

TEST(TrayMenuModel, EachDestinationSetsItsDependentItems) {
    for (const DestinationCase& c : kDestinationCases) {
        SCOPED_TRACE(testing::Message() << "destination " << c.destination);
        TrayMenuModel model;
        const int forcedMark = c.forced == ForcedFormat::Jpeg ? 0 : c.forced == ForcedFormat::Bmp ? 2 : -1;
        const int applied = model.ApplyDestination(c.destination);
        EXPECT_EQ(applied == TrayMenuModel::kNoMark ? -1 : applied, forcedMark);
        EXPECT_EQ(model.destinationMark, c.destination);
        EXPECT_EQ(model.openFileVisible, c.openFile);
        EXPECT_EQ(model.openSaveFolderVisible, c.saveFolder);
        EXPECT_EQ(model.jpegEnabled, c.jpeg);
        EXPECT_EQ(model.pngEnabled, c.png);
        EXPECT_EQ(model.bmpEnabled, c.bmp);
    }
}

TEST(TrayMenuModel, UnknownDestinationOrFormatChangesNothing) {
    TrayMenuModel model;
    model.ApplyDestination(3);
    model.ApplyFormat(2);
    const TrayMenuModel before = model;
    EXPECT_EQ(model.ApplyDestination(7), TrayMenuModel::kNoMark);
    model.ApplyFormat(5);
    EXPECT_EQ(model.destinationMark, before.destinationMark);
    EXPECT_EQ(model.bmpEnabled, before.bmpEnabled);
    EXPECT_EQ(model.jpegEnabled, before.jpegEnabled);
    EXPECT_EQ(model.formatMark, before.formatMark);
    EXPECT_EQ(model.qualityMenuVisible, before.qualityMenuVisible);
}

TEST(TrayMenuModel, QualityAndCompressionSubmenusFollowTheFormat) {
    TrayMenuModel model;
    const bool expected[][2] = {{true, false}, {false, true}, {false, false}};
    for (int format = 0; format < 3; ++format) {
        model.ApplyFormat(format);
        EXPECT_EQ(model.formatMark, format);
        EXPECT_EQ(model.qualityMenuVisible, expected[format][0]);
        EXPECT_EQ(model.compressionMenuVisible, expected[format][1]);
    }
}

TEST(TrayMenuModel, QualityAndCompressionMarks) {
    struct Case {
        int n, mark;
    };
    TrayMenuModel model;
    for (Case c : {Case{0, 95}, Case{5, 5}, Case{100, 100}, Case{55, 55}, Case{57, TrayMenuModel::kNoMark},
                   Case{105, TrayMenuModel::kNoMark}, Case{-5, TrayMenuModel::kNoMark}}) {
        model.MarkQuality(c.n);
        EXPECT_EQ(model.qualityMark, c.mark) << c.n;
    }
    for (Case c :
         {Case{-1, 7}, Case{0, 0}, Case{9, 9}, Case{10, TrayMenuModel::kNoMark}, Case{-2, TrayMenuModel::kNoMark}}) {
        model.MarkCompression(c.n);
        EXPECT_EQ(model.compressionMark, c.mark) << c.n;
    }
}

TEST(TrayMenuModel, InstantShotDisablesTheAdjustableRegionWithoutTouchingItsMark) {
    TrayMenuModel model;
    model.resizeNeeded = true;
    model.SetInstantShot(true);
    EXPECT_FALSE(model.resizeNeededEnabled);
    model.SetInstantShot(false);
    EXPECT_TRUE(model.resizeNeededEnabled);
    EXPECT_TRUE(model.resizeNeeded);
}

TEST(TrayMenuModel, CaptureDelayIsThreeFiveOrTenSeconds) {
    for (const DelayCase& c : kDelayCases) {
        TrayMenuModel model;
        model.SetCaptureDelay(c.stored);
        EXPECT_EQ(model.captureDelay, c.seconds) << c.stored;
    }
}
