// Encoded pictures decode back to the pixels they were made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/ImageCodecs.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#include "base/ThirdPartyWarnings.h"
#include <stb/stb_image.h>
#include "base/ThirdPartyWarningsEnd.h"

namespace {
// A test pattern with sharp edges, gradients and single odd pixels, in BGRX with a padded stride.
struct Pattern {
    Pattern(int w, int h) : width(w), height(h), stride(w * 4 + 8), bytes(static_cast<size_t>(stride) * h, 0xEE) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &bytes[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1)); // blue
                p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1)); // green
                p[2] = (x / 8 + y / 8) % 2 ? 230 : 20;               // red checkers
                p[3] = 0;
            }
        }
        bytes[static_cast<size_t>(3) * stride + 5 * 4 + 2] = 123;
    }
    PixelView View() const { return {bytes.data(), width, height, stride}; }
    // Red, green, blue of a pixel.
    int Channel(int x, int y, int rgbIndex) const {
        return bytes[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4 + (2 - rgbIndex)];
    }
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
};

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

Decoded Decode(const EncodedImage& file) {
    Decoded d;
    int components = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &d.width, &d.height, &components, 3);
    if (pixels) {
        d.rgb.assign(pixels, pixels + static_cast<size_t>(d.width) * d.height * 3);
        stbi_image_free(pixels);
    }
    return d;
}

int MaxDifference(const Pattern& pattern, const Decoded& decoded) {
    int worst = 0;
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(pattern.Channel(x, y, c) -
                                                 decoded.rgb[(static_cast<size_t>(y) * decoded.width + x) * 3 + c]));
    return worst;
}
} // namespace

TEST(ImageCodecs, PngAndBmpAreLossless) {
    const Pattern pattern(67, 41); // odd sizes: no row padding luck
    for (int level : {0, 7, 9}) {
        Decoded png = Decode(EncodePng(pattern.View(), level));
        ASSERT_EQ(png.width, 67);
        ASSERT_EQ(png.height, 41);
        EXPECT_EQ(MaxDifference(pattern, png), 0) << "level " << level;
    }
    EncodedImage bmp = EncodeBmp(pattern.View());
    EXPECT_EQ(bmp.size(), 54u + 67u * 41u * 4u);
    Decoded decoded = Decode(bmp);
    ASSERT_EQ(decoded.width, 67);
    EXPECT_EQ(MaxDifference(pattern, decoded), 0);
}

TEST(ImageCodecs, ClipboardDibIsA24BitBitmapWithPaddedRows) {
    const Pattern pattern(67, 41);
    EncodedImage dib = EncodePackedDib24(pattern.View());
    const size_t rowBytes = (67 * 3 + 3) & ~3u;
    ASSERT_EQ(dib.size(), 40 + rowBytes * 41);
    EXPECT_EQ(dib[14], 24); // bits per pixel
    // Prefixed with a file header it is an ordinary BMP file: decode it back.
    EncodedImage file = {'B', 'M'};
    const std::uint32_t fileSize = static_cast<std::uint32_t>(14 + dib.size());
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(fileSize >> (8 * i)));
    file.insert(file.end(), {0, 0, 0, 0, 54, 0, 0, 0});
    file.insert(file.end(), dib.begin(), dib.end());
    Decoded decoded = Decode(file);
    ASSERT_EQ(decoded.width, 67);
    ASSERT_EQ(decoded.height, 41);
    EXPECT_EQ(MaxDifference(pattern, decoded), 0);
}

TEST(ImageCodecs, PngLevelDecidesTheDeflate) {
    const Pattern pattern(256, 256);
    const size_t stored = EncodePng(pattern.View(), 0).size();
    const size_t deflated = EncodePng(pattern.View(), 9).size();
    // Level 0 stores the rows: at least the raw size. Level 9 compresses this pattern well.
    EXPECT_GE(stored, 256u * 256u * 3u);
    EXPECT_LT(deflated, stored / 4);
}

TEST(ImageCodecs, JpegFollowsTheQuality) {
    const Pattern pattern(160, 120);
    EncodedImage high = EncodeJpeg(pattern.View(), 95);
    EncodedImage low = EncodeJpeg(pattern.View(), 5);
    ASSERT_GE(high.size(), 4u);
    EXPECT_EQ(high[0], 0xFF);
    EXPECT_EQ(high[1], 0xD8);
    EXPECT_LT(low.size(), high.size() / 2);
    Decoded decoded = Decode(high);
    ASSERT_EQ(decoded.width, 160);
    ASSERT_EQ(decoded.height, 120);
    // Chroma is subsampled by default, so hard colour edges are soft; the picture stays close on average.
    long total = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c)
                total += std::abs(pattern.Channel(x, y, c) - decoded.rgb[(static_cast<size_t>(y) * 160 + x) * 3 + c]);
    EXPECT_LT(total / (160 * 120 * 3), 12);
}

TEST(ImageCodecs, EmptyPictureGivesNoFile) {
    const PixelView empty{};
    EXPECT_TRUE(EncodeJpeg(empty, 95).empty());
    EXPECT_TRUE(EncodePng(empty, 7).empty());
    EXPECT_TRUE(EncodeBmp(empty).empty());
}
