#pragma once
// Encoders for stored pictures. Portable: they take pixels in memory and return the file's bytes, so that the
// file is written once (per-byte writes are slow under Wine) and the encoders can be tested and measured natively.
#include <cstdint>
#include <vector>

// 32-bit pixels as a top-down DIB holds them: blue, green, red, unused; `stride` bytes from one row to the next.
struct PixelView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

using EncodedImage = std::vector<std::uint8_t>;

// Baseline JPEG with the library's defaults and this quality (1..100; other values are clamped by the library).
EncodedImage EncodeJpeg(const PixelView& image, int quality);
// RGB PNG, deflated by zlib at this level (0..9).
EncodedImage EncodePng(const PixelView& image, int level);
// Uncompressed 32-bit BMP, the pixels unchanged.
EncodedImage EncodeBmp(const PixelView& image);
// A packed 24-bit device-independent bitmap (header, then bottom-up rows), as the clipboard's CF_DIB holds it.
// 24 bits because some programs take the unused fourth byte of a 32-bit DIB for transparency.
EncodedImage EncodePackedDib24(const PixelView& image);
