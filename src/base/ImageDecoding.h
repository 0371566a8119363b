#pragma once
// Decoding of the small pictures the program carries (menu images, the darkening tile). Portable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // red, green, blue, alpha; rows top-down, no padding
};

// PNG, JPEG or BMP bytes to RGBA; nothing for bytes that are none of them.
std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size);
// The same, but nothing for a picture of more than maxPixels pixels, found from its header before any decoding.
std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size, std::size_t maxPixels);
// A packed device-independent bitmap as the clipboard's CF_DIB holds it (a header of 40 bytes or more, the masks or
// the colours, then the rows), with at most maxPixels pixels; nothing for anything else.
std::optional<RgbaImage> DecodePackedDib(const std::uint8_t* data, std::size_t size, std::size_t maxPixels);
