#pragma once
// A deterministic picture that looks like a busy desktop: flat window areas, title bars, rows of text-like marks,
// a gradient and a photo-like region. Encoders behave on it as on a real screenshot.
#include <cstdint>
#include <vector>

struct SyntheticScreenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgrx; // 4 bytes a pixel, rows without padding
};

SyntheticScreenshot MakeSyntheticScreenshot(int width, int height);
