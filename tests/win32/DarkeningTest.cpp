// The overlay's own darkening pass against the system's alpha blend of the black tile.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "capture/Darkening.h"
#include "platform/Bitmap.h"

TEST(Darkening, MatchesTheSystemBlendOfTheTile) {
    Bitmap source = Bitmap::Create(256, 3);
    Bitmap ours = Bitmap::Create(256, 3);
    Bitmap system = Bitmap::Create(256, 3);
    Bitmap tile = Bitmap::Create(10, 10);
    ASSERT_TRUE(source && ours && system && tile);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 3; ++y) {
            std::uint8_t* p = source.Bits() + y * source.Stride() + x * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(255 - x);
            p[2] = static_cast<std::uint8_t>((x * 3) & 0xFF);
        }
    std::memcpy(system.Bits(), source.Bits(), static_cast<size_t>(source.Stride()) * 3);
    for (int i = 0; i < 100; ++i) {
        std::uint8_t* p = tile.Bits() + i * 4;
        p[0] = p[1] = p[2] = 0; // premultiplied black
        p[3] = 89;
    }
    {
        BitmapDc target(system);
        BitmapDc black(tile);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ASSERT_TRUE(AlphaBlend(target.get(), 0, 0, 256, 3, black.get(), 0, 0, 10, 10, blend));
        GdiFlush();
    }
    DarkenPixels(source.View(), ours.Bits(), 89);
    int worst = 0;
    for (int i = 0; i < 256 * 3 * 4; ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(int(ours.Bits()[i]) - int(system.Bits()[i])));
    // The system rounds its blend in its own way; the pass must agree to within that rounding.
    EXPECT_LE(worst, 1);
}
