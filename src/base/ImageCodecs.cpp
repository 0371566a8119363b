#include "base/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

// Implemented in StbImageWrite.cpp, which is compiled with full optimisation.
std::uint8_t* WritePngToMemory(const std::uint8_t* rgb, int width, int height, int stride, int level, int* length);
void FreePngMemory(std::uint8_t* data);

namespace {
void PutLe16(EncodedImage& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutLe32(EncodedImage& out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// libjpeg reports errors through error_exit, which must not return, and C frames cannot be unwound by a C++
// exception everywhere: the classic jump back to the caller it is.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
[[noreturn]] void JpegErrorExit(j_common_ptr compressor) {
    std::longjmp(reinterpret_cast<JpegError*>(compressor->err)->jump, 1);
}

// Runs the whole compression; false when libjpeg gave up. Kept apart so that no C++ object lives across setjmp.
bool CompressJpeg(jpeg_compress_struct& compressor, JpegError& error, const PixelView& image, int quality,
                  unsigned char** buffer, unsigned long* size) {
    if (setjmp(error.jump))
        return false;
    jpeg_mem_dest(&compressor, buffer, size);
    compressor.image_width = static_cast<JDIMENSION>(image.width);
    compressor.image_height = static_cast<JDIMENSION>(image.height);
    compressor.input_components = 4;
    compressor.in_color_space = JCS_EXT_BGRX; // the DIB's own order: no conversion pass
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels + static_cast<size_t>(compressor.next_scanline) *
                                                               static_cast<size_t>(image.stride));
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    return true;
}
} // namespace

EncodedImage EncodeJpeg(const PixelView& image, int quality) {
    if (image.width <= 0 || image.height <= 0)
        return {};
    jpeg_compress_struct compressor{};
    JpegError error{};
    compressor.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    EncodedImage result;
    if (CompressJpeg(compressor, error, image, quality, &buffer, &size))
        result.assign(buffer, buffer + size);
    jpeg_destroy_compress(&compressor);
    std::free(buffer);
    return result;
}

EncodedImage EncodePng(const PixelView& image, int level) {
    if (image.width <= 0 || image.height <= 0)
        return {};
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* source = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.stride);
        std::uint8_t* target = rgb.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < image.width; ++x, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    int length = 0;
    std::uint8_t* png =
        WritePngToMemory(rgb.data(), image.width, image.height, static_cast<int>(rowBytes), level, &length);
    if (!png)
        return {};
    EncodedImage result(png, png + length);
    FreePngMemory(png);
    return result;
}

namespace {
void PutInfoHeader(EncodedImage& out, const PixelView& image, int bitsPerPixel, std::uint32_t pixelBytes) {
    PutLe32(out, 40); // BITMAPINFOHEADER
    PutLe32(out, static_cast<std::uint32_t>(image.width));
    PutLe32(out, static_cast<std::uint32_t>(image.height)); // positive: rows bottom-up, as every reader expects
    PutLe16(out, 1);
    PutLe16(out, static_cast<std::uint32_t>(bitsPerPixel));
    PutLe32(out, 0); // BI_RGB
    PutLe32(out, pixelBytes);
    PutLe32(out, 3780); // 96 DPI in pixels per metre
    PutLe32(out, 3780);
    PutLe32(out, 0);
    PutLe32(out, 0);
}
} // namespace

EncodedImage EncodePackedDib24(const PixelView& image) {
    if (image.width <= 0 || image.height <= 0)
        return {};
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    EncodedImage out;
    out.reserve(40 + pixelBytes);
    PutInfoHeader(out, image, 24, pixelBytes);
    out.resize(40 + pixelBytes, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* source =
            image.pixels + static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.stride);
        std::uint8_t* target = out.data() + 40 + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < image.width; ++x, source += 4, target += 3) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
    return out;
}

EncodedImage EncodeBmp(const PixelView& image) {
    if (image.width <= 0 || image.height <= 0)
        return {};
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(image.width) * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    const std::uint32_t headerBytes = 14 + 40;
    EncodedImage out;
    out.reserve(headerBytes + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, headerBytes + pixelBytes);
    PutLe32(out, 0);
    PutLe32(out, headerBytes);
    PutInfoHeader(out, image, 32, pixelBytes);
    out.resize(headerBytes + pixelBytes);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* source =
            image.pixels + static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.stride);
        std::memcpy(out.data() + headerBytes + static_cast<size_t>(y) * rowBytes, source, rowBytes);
    }
    return out;
}
