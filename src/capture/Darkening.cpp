#include "capture/Darkening.h"

#include <array>
#include <cstddef>

std::uint8_t DarkenChannel(std::uint8_t value, int alpha) {
    // value * (255 - alpha) / 255, rounded to nearest, exactly as in integer blending with premultiplied black.
    const int kept = 255 - alpha;
    return static_cast<std::uint8_t>((value * kept + 127) / 255);
}

void DarkenPixels(const PixelView& source, std::uint8_t* target, int alpha) {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<std::size_t>(v)] = DarkenChannel(static_cast<std::uint8_t>(v), alpha);
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride);
        std::uint8_t* out = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride);
        for (std::size_t i = 0; i < rowBytes; i += 4) {
            out[i] = table[in[i]];
            out[i + 1] = table[in[i + 1]];
            out[i + 2] = table[in[i + 2]];
            out[i + 3] = 0;
        }
    }
}
