#include <gtest/gtest.h>

#include <vector>

#include "capture/Darkening.h"

TEST(Darkening, EqualsBlendingBlackAtTheTileAlpha) {
    // Exact integer blend: round(v * (255 - 89) / 255).
    struct Case {
        int value, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {128, 83}, {200, 130}, {254, 165}, {255, 166}};
    for (const Case& c : cases)
        EXPECT_EQ(DarkenChannel(static_cast<std::uint8_t>(c.value), 89), c.expected) << c.value;
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(DarkenChannel(static_cast<std::uint8_t>(v), 0), v);
        EXPECT_EQ(DarkenChannel(static_cast<std::uint8_t>(v), 255), 0);
    }
}

TEST(Darkening, PassCoversEveryPixelOfEveryRowAndKeepsThePadding) {
    const int width = 3, height = 2, stride = 16; // 4 bytes of padding per row
    std::vector<std::uint8_t> source(stride * height, 255), target(stride * height, 7);
    DarkenPixels(PixelView{source.data(), width, height, stride}, target.data(), 89);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(target[y * stride + x * 4 + c], 166);
        }
        for (int pad = width * 4; pad < stride; ++pad) // padding untouched
            EXPECT_EQ(target[y * stride + pad], 7);
    }
}

TEST(Darkening, LargeFramesSplitAcrossThreadsGiveTheSameResult) {
    // Big enough to be shared out; odd height so the last share is short.
    const int width = 2999, height = 1501, stride = width * 4;
    std::vector<std::uint8_t> source(static_cast<size_t>(stride) * height), target(source.size(), 1);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    DarkenPixels(PixelView{source.data(), width, height, stride}, target.data(), 89);
    for (size_t i = 0; i < source.size(); i += 4093) // a spread of samples, rows of every share included
        ASSERT_EQ(target[i], DarkenChannel(source[i], 89)) << i;
    ASSERT_EQ(target.back(), DarkenChannel(source.back(), 89));
}
