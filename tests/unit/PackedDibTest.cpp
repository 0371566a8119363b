// The clipboard's packed bitmaps decode to their pixels, in the forms programs put there; anything else is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ImageCodecs.h"
#include "base/ImageDecoding.h"

namespace {
constexpr int kWidth = 13, kHeight = 7;

std::uint8_t Red(int x, int y) {
    return static_cast<std::uint8_t>(x * 19 + y);
}
std::uint8_t Green(int x, int y) {
    return static_cast<std::uint8_t>(x + y * 31);
}
std::uint8_t Blue(int x, int y) {
    return (x + y) % 2 ? 200 : 40;
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 32-bit DIB with BI_BITFIELDS and its three masks after the header, rows top-down, the fourth byte 0: what
// Wine's clipboard makes of a bitmap.
std::vector<std::uint8_t> BitfieldsDib32() {
    std::vector<std::uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, kWidth);
    Put32(dib, static_cast<std::uint32_t>(-kHeight));
    dib.insert(dib.end(), {1, 0, 32, 0});
    Put32(dib, 3); // BI_BITFIELDS
    for (int i = 0; i < 5; ++i)
        Put32(dib, 0);
    Put32(dib, 0x00FF0000);
    Put32(dib, 0x0000FF00);
    Put32(dib, 0x000000FF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            dib.insert(dib.end(), {Blue(x, y), Green(x, y), Red(x, y), 0});
    return dib;
}

std::vector<std::uint8_t> PatternBgrx() {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.insert(pixels.end(), {Blue(x, y), Green(x, y), Red(x, y), 0});
    return pixels;
}

int WrongPixels(const RgbaImage& image) {
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            wrong += p[0] != Red(x, y) || p[1] != Green(x, y) || p[2] != Blue(x, y);
        }
    return wrong;
}
} // namespace

TEST(PackedDib, BitmapsOfTheClipboardDecodeToTheirPixels) {
    const std::vector<std::uint8_t> pixels = PatternBgrx();
    const EncodedImage ours = EncodePackedDib24(PixelView{pixels.data(), kWidth, kHeight, kWidth * 4});
    for (const std::vector<std::uint8_t>& dib : {ours, BitfieldsDib32()}) {
        const std::optional<RgbaImage> image = DecodePackedDib(dib.data(), dib.size(), 1000);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, kWidth);
        ASSERT_EQ(image->height, kHeight);
        EXPECT_EQ(WrongPixels(*image), 0);
    }
}

TEST(PackedDib, WhatIsNoBitmapOrTooLargeIsRefused) {
    const std::vector<std::uint8_t> good = BitfieldsDib32();
    std::vector<std::uint8_t> shortHeader(good.begin(), good.begin() + 39);
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 52);
    std::vector<std::uint8_t> hugeHeader = good;
    hugeHeader[1] = 0x10; // 4136 bytes, beyond the data
    std::vector<std::uint8_t> manyColours = good;
    manyColours[32] = 0x01;
    manyColours[33] = 0x10; // 4097 colours
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 40);
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* bytes;
        std::size_t maxPixels;
    } cases[] = {
        {"short header", &shortHeader, 1000},       {"no rows", &headerOnly, 1000},
        {"header past the end", &hugeHeader, 1000}, {"colour table too long", &manyColours, 1000},
        {"rows cut short", &truncated, 1000},       {"more pixels than allowed", &good, kWidth * kHeight - 1},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodePackedDib(c.bytes->data(), c.bytes->size(), c.maxPixels)) << c.what;
    EXPECT_FALSE(DecodePackedDib(nullptr, 0, 1000));
    EXPECT_TRUE(DecodePackedDib(good.data(), good.size(), kWidth * kHeight));
}
