// The preview as an entry shows it: the fitting rules, the frame, and files that are no usable JPEG.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ImageCodecs.h"
#include "history/PreviewThumbnail.h"

namespace {
EncodedImage GreyJpeg(int width, int height) {
    std::vector<std::uint8_t> bgrx(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 200);
    return EncodeJpeg({bgrx.data(), width, height, width * 4}, 95);
}

const std::uint8_t* PixelAt(const PreviewThumbnail& thumbnail, int x, int y) {
    return &thumbnail
                .bgra[(static_cast<size_t>(y) * static_cast<size_t>(thumbnail.width) + static_cast<size_t>(x)) * 4];
}
} // namespace

TEST(PreviewThumbnail, FitsIntoTheBoxByWidthThenByHeight) {
    struct Case {
        int width, height, shownWidth, shownHeight;
    };
    const Case cases[] = {
        {195, 100, 105, 53}, {640, 100, 105, 16}, {100, 100, 62, 62}, {50, 30, 50, 30},
        {105, 62, 105, 62},  {106, 62, 105, 61},  {60, 200, 18, 62},
    };
    for (const Case& c : cases) {
        const PreviewSize shown = PreviewDisplaySize(c.width, c.height);
        EXPECT_EQ(shown.width, c.shownWidth) << c.width << "x" << c.height;
        EXPECT_EQ(shown.height, c.shownHeight) << c.width << "x" << c.height;
    }
}

TEST(PreviewThumbnail, DecodedPreviewHasTheShownSizeAndABlackFrame) {
    const EncodedImage file = GreyJpeg(195, 100);
    const auto thumbnail = MakePreviewThumbnail(file.data(), file.size());
    ASSERT_TRUE(thumbnail);
    ASSERT_EQ(thumbnail->width, 105);
    ASSERT_EQ(thumbnail->height, 53);
    for (int x = 0; x < thumbnail->width; ++x) {
        EXPECT_EQ(PixelAt(*thumbnail, x, 0)[1], 0);
        EXPECT_EQ(PixelAt(*thumbnail, x, thumbnail->height - 1)[1], 0);
    }
    for (int y = 0; y < thumbnail->height; ++y) {
        EXPECT_EQ(PixelAt(*thumbnail, 0, y)[2], 0);
        EXPECT_EQ(PixelAt(*thumbnail, thumbnail->width - 1, y)[0], 0);
    }
    EXPECT_NEAR(PixelAt(*thumbnail, 50, 26)[1], 200, 8) << "the picture inside the frame";
}

TEST(PreviewThumbnail, FilesThatAreNoUsableJpegGiveNothing) {
    const std::vector<std::uint8_t> text = {'n', 'o', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_FALSE(MakePreviewThumbnail(text.data(), text.size()));
    EXPECT_FALSE(MakePreviewThumbnail(nullptr, 0));

    // A genuine JPEG cut short, and one whose header claims a picture of 60000 x 60000.
    EncodedImage file = GreyJpeg(64, 40);
    EncodedImage truncated(file.begin(), file.begin() + 40);
    EXPECT_FALSE(MakePreviewThumbnail(truncated.data(), truncated.size()));
    for (size_t i = 2; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) { // start of frame: length, precision, height, width
            file[i + 5] = 0xEA;
            file[i + 6] = 0x60;
            file[i + 7] = 0xEA;
            file[i + 8] = 0x60;
            break;
        }
    }
    EXPECT_FALSE(MakePreviewThumbnail(file.data(), file.size()));
}
