#include "PictureHeader.h"

#include "Jpeg.h"

namespace {
std::uint32_t Big32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}
std::uint32_t Little32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(3) << 24 | u(2) << 16 | u(1) << 8 | u(0);
}
std::uint32_t Little16(const std::string& b, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(const std::string& b) {
    return b.compare(0, 8, kPngSignature, 8) == 0;
}
bool IsBmp(const std::string& b) {
    return b.size() >= 2 && b[0] == 'B' && b[1] == 'M';
}

// The signature, then IHDR first: length 13, width and height from 1 to 2^31 - 1.
bool ReadPng(const std::string& b, PictureInfo& info) {
    if (b.size() < 33 || Big32(b, 8) != 13 || b.compare(12, 4, "IHDR") != 0)
        return false;
    std::uint32_t width = Big32(b, 16), height = Big32(b, 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    info.width = width;
    info.height = height;
    info.type = PictureType::Png;
    return true;
}

// The file header, then an OS/2 core header (12 bytes, 16-bit sides) or a Windows one (40 bytes or more, 32-bit sides,
// a negative height for rows top down).
bool ReadBmp(const std::string& b, PictureInfo& info) {
    if (b.size() < 26)
        return false;
    std::uint32_t headerSize = Little32(b, 14);
    std::int64_t width = 0, height = 0;
    if (headerSize == 12) {
        width = Little16(b, 18);
        height = Little16(b, 20);
    } else if (headerSize >= 40 && headerSize <= 124 && b.size() >= 14 + static_cast<size_t>(headerSize)) {
        width = static_cast<std::int32_t>(Little32(b, 18));
        height = static_cast<std::int32_t>(Little32(b, 22));
        if (height < 0)
            height = -height;
    } else {
        return false;
    }
    if (width <= 0 || height <= 0)
        return false;
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    info.type = PictureType::Bmp;
    return true;
}
} // namespace

bool ReadPictureHeader(const ByteSource& bytes, PictureInfo& info) {
    info = PictureInfo{};
    PictureInfo read;
    // PNG's and BMP's headers lie within their first bytes (a BMP's at most 14 + 124).
    const std::string head = bytes.Read(0, 256);
    bool ok = IsPng(head) ? ReadPng(head, read) : IsBmp(head) ? ReadBmp(head, read) : ProbeJpeg(bytes, read);
    if (ok)
        info = read;
    return ok;
}

const char* PictureContentType(const std::string& bytes) {
    return IsPng(bytes) ? "image/png" : IsBmp(bytes) ? "image/bmp" : "image/jpeg";
}

bool WithinLimits(const PictureInfo& info, const PictureLimits& limits) {
    return info.width <= limits.maxSide && info.height <= limits.maxSide &&
           static_cast<std::uint64_t>(info.width) * info.height <= limits.maxPixels;
}
