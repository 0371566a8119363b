#include <gtest/gtest.h>

#include "capture/SavedFileName.h"

TEST(SavedFileName, TimeStampHasNoLeadingZeros) {
    EXPECT_EQ(FormatTimeStamp({2013, 5, 7, 9, 3, 12, 45}), L"2013-5-7_9-3-12.45");
    EXPECT_EQ(FormatTimeStamp({2027, 1, 1, 0, 0, 0, 0}), L"2027-1-1_0-0-0.0");
    EXPECT_EQ(FormatTimeStamp({2026, 12, 31, 23, 59, 59, 999}), L"2026-12-31_23-59-59.999");
}

TEST(SavedFileName, ExtensionsByFormat) {
    EXPECT_EQ(ExtensionOfFormat(0), L".jpg");
    EXPECT_EQ(ExtensionOfFormat(1), L".png");
    EXPECT_EQ(ExtensionOfFormat(2), L".bmp");
    EXPECT_EQ(ExtensionOfFormat(3), L"");
    EXPECT_EQ(ExtensionOfFormat(-1), L"");
}
