// The preview picture of an upload: the preview size, the picture scaled into it, JPEG out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/ImageDecoding.h"
#include "history/PreviewPicture.h"

namespace {
// A JPEG whose left half is red and right half blue.
EncodedImage TwoHalves(int width, int height) {
    std::vector<std::uint8_t> bgrx(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgrx[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[x < width / 2 ? 2 : 0] = 255;
        }
    return EncodeJpeg({bgrx.data(), width, height, width * 4}, 95);
}

RgbaImage Preview(const EncodedImage& picture) {
    const EncodedImage preview = MakePreviewJpeg(picture.data(), picture.size());
    EXPECT_FALSE(preview.empty());
    const auto decoded = DecodeImage(preview.data(), preview.size());
    EXPECT_TRUE(decoded);
    EXPECT_TRUE(preview.size() > 2 && preview[0] == 0xFF && preview[1] == 0xD8) << "a JPEG";
    return decoded.value_or(RgbaImage{});
}

int Channel(const RgbaImage& image, int x, int y, int channel) {
    return image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 +
                      static_cast<size_t>(channel)];
}

TEST(PreviewPicture, ScalesToTheIntegerDivisionSizeAndKeepsThePicture) {
    const RgbaImage preview = Preview(TwoHalves(1366, 768));
    ASSERT_EQ(preview.width, 195);
    ASSERT_EQ(preview.height, 100);
    EXPECT_GT(Channel(preview, 40, 50, 0), 220);
    EXPECT_LT(Channel(preview, 40, 50, 2), 35);
    EXPECT_LT(Channel(preview, 150, 50, 0), 35);
    EXPECT_GT(Channel(preview, 150, 50, 2), 220);
}

TEST(PreviewPicture, SizeRuleForTheSelectionAndForLowPictures) {
    const RgbaImage selection = Preview(TwoHalves(200, 180));
    EXPECT_EQ(selection.width, 200);
    EXPECT_EQ(selection.height, 100);
    const RgbaImage low = Preview(TwoHalves(80, 100));
    EXPECT_EQ(low.width, 80);
    EXPECT_EQ(low.height, 100);
}

TEST(PreviewPicture, BytesThatAreNoPictureGiveNothing) {
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_TRUE(MakePreviewJpeg(text.data(), text.size()).empty());
    EXPECT_TRUE(MakePreviewJpeg(nullptr, 0).empty());
}
} // namespace
