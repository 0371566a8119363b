#pragma once
// What a picture file says of itself before any pixel is decoded: its format and its declared size.
#include <cstdint>
#include <string>

#include "ByteSource.h"

enum class PictureType { Jpeg, Png, Bmp };

struct PictureInfo {
    unsigned width = 0;
    unsigned height = 0;
    int components = 0; // JPEG only
    PictureType type = PictureType::Jpeg;
};

// True when the bytes are a JPEG (as ProbeJpeg takes it), a PNG or a BMP whose header reads, with a size of at least
// one pixel on each side.
bool ReadPictureHeader(const ByteSource& bytes, PictureInfo& info);

// The picture's type for a reply, from its first bytes; JPEG when they are none of the three.
const char* PictureContentType(const std::string& bytes);

// The largest picture taken: at most `maxSide` pixels on a side and `maxPixels` in all.
struct PictureLimits {
    unsigned maxSide = 16384;
    std::uint64_t maxPixels = 50000000;
};
bool WithinLimits(const PictureInfo& info, const PictureLimits& limits);
