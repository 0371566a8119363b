#include <gtest/gtest.h>

#include "capture/StoredCaptureSettings.h"

TEST(StoredCaptureSettings, NumbersTheProgramDoesNotKnowReadAsTheirDefaults) {
    struct Case {
        int stored;
        CaptureDestination destination;
        ImageFormat format;
        int compression;
    } cases[] = {
        {0, CaptureDestination::Upload, ImageFormat::Jpeg, 0},
        {1, CaptureDestination::Desktop, ImageFormat::Png, 1},
        {2, CaptureDestination::UserFolder, ImageFormat::Bmp, 2},
        {3, CaptureDestination::Clipboard, ImageFormat::Jpeg, 3},
        {9, CaptureDestination::Upload, ImageFormat::Jpeg, 9},
        {10, CaptureDestination::Upload, ImageFormat::Jpeg, 7},
        {-1, CaptureDestination::Upload, ImageFormat::Jpeg, 7},
        {-7, CaptureDestination::Upload, ImageFormat::Jpeg, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DestinationOfStored(c.stored), c.destination) << c.stored;
        EXPECT_EQ(FormatOfStored(c.stored), c.format) << c.stored;
        EXPECT_EQ(PngCompressionOfStored(c.stored), c.compression) << c.stored;
    }
}
