#pragma once
// An 8-bit grey picture, rows top-down without padding: what the text recognition reads.
#include <cstdint>
#include <vector>

#include "base/ImageCodecs.h"

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height levels, 0 black .. 255 white

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The rectangle (clipped to the picture) of 32-bit blue-green-red pixels as grey levels (Rec. 601 luma).
GreyImage GreyOf(const PixelView& picture, int left, int top, int width, int height);
