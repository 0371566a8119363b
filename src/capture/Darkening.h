#pragma once
// The overlay's darkened copy of the frozen desktop: black blended over every pixel at the tile's alpha, in one
// tight pass (the system's general alpha blend costs several times a plain copy on a large desktop).
#include <cstdint>

#include "base/ImageCodecs.h"

// The blend of black at `alpha` (0..255) over one channel value, rounded as the system's blend rounds.
std::uint8_t DarkenChannel(std::uint8_t value, int alpha);

// Writes the darkened copy of `source` into `target`, which has the same size and stride. Padding between rows is
// left as it is.
void DarkenPixels(const PixelView& source, std::uint8_t* target, int alpha);
