#include "recognition/GreyImage.h"

#include <algorithm>

GreyImage GreyOf(const PixelView& picture, int left, int top, int width, int height) {
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, picture.width), y1 = std::min(top + height, picture.height);
    GreyImage grey;
    if (!picture.pixels || x1 <= x0 || y1 <= y0)
        return grey;
    grey.width = x1 - x0;
    grey.height = y1 - y0;
    grey.pixels.resize(static_cast<std::size_t>(grey.width) * grey.height);
    std::uint8_t* out = grey.pixels.data();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* in = picture.pixels + static_cast<std::size_t>(y) * picture.stride + x0 * 4;
        for (int x = x0; x < x1; ++x, in += 4)
            *out++ = static_cast<std::uint8_t>((in[0] * 29 + in[1] * 150 + in[2] * 77 + 128) >> 8);
    }
    return grey;
}
