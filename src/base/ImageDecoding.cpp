#include "base/ImageDecoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include "base/ThirdPartyWarnings.h"
#include <stb/stb_image.h>
#include "base/ThirdPartyWarningsEnd.h"

namespace {
// JPEGs go to libjpeg-turbo, not to stb: they come from files other programs can write, and stb's JPEG reader is
// not hardened against crafted tables.
bool IsJpeg(const std::uint8_t* data, std::size_t size) {
    return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// libjpeg reports errors through error_exit, which must not return: the jump back to the caller it is.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
[[noreturn]] void JpegErrorExit(j_common_ptr decompressor) {
    std::longjmp(reinterpret_cast<JpegError*>(decompressor->err)->jump, 1);
}
void JpegQuiet(j_common_ptr) {}

// Runs the whole decompression into `image`; false when libjpeg gave up or the picture is over the limit. Kept apart
// so that no C++ object with a destructor lives across setjmp.
bool DecompressJpeg(jpeg_decompress_struct& decompressor, JpegError& error, const std::uint8_t* data, std::size_t size,
                    std::size_t maxPixels, RgbaImage& image) {
    if (setjmp(error.jump))
        return false;
    jpeg_mem_src(&decompressor, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&decompressor, TRUE) != JPEG_HEADER_OK)
        return false;
    if (decompressor.image_width == 0 || decompressor.image_height == 0 ||
        static_cast<std::size_t>(decompressor.image_width) * decompressor.image_height > maxPixels)
        return false;
    decompressor.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&decompressor);
    image.width = static_cast<int>(decompressor.output_width);
    image.height = static_cast<int>(decompressor.output_height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    while (decompressor.output_scanline < decompressor.output_height) {
        JSAMPROW row = &image.rgba[static_cast<std::size_t>(decompressor.output_scanline) *
                                   static_cast<std::size_t>(image.width) * 4];
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    return true;
}

std::optional<RgbaImage> DecodeJpeg(const std::uint8_t* data, std::size_t size, std::size_t maxPixels) {
    jpeg_decompress_struct decompressor{};
    JpegError error{};
    decompressor.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegErrorExit;
    error.manager.output_message = &JpegQuiet;
    jpeg_create_decompress(&decompressor);
    RgbaImage image;
    const bool decoded = DecompressJpeg(decompressor, error, data, size, maxPixels, image);
    jpeg_destroy_decompress(&decompressor);
    if (!decoded)
        return std::nullopt;
    return image;
}

std::optional<RgbaImage> DecodeWithStb(const std::uint8_t* data, std::size_t size) {
    int width = 0, height = 0, components = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 4);
    if (!pixels)
        return std::nullopt;
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}
} // namespace

std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return std::nullopt;
    if (IsJpeg(data, size))
        return DecodeJpeg(data, size, static_cast<std::size_t>(-1));
    return DecodeWithStb(data, size);
}

std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size, std::size_t maxPixels) {
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return std::nullopt;
    if (IsJpeg(data, size))
        return DecodeJpeg(data, size, maxPixels);
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components))
        return std::nullopt;
    // stb gives a top-down BMP's height as the file stores it, negative.
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    if (width <= 0 || rows == 0 ||
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(rows) > maxPixels)
        return std::nullopt;
    return DecodeWithStb(data, size);
}

std::optional<RgbaImage> DecodePackedDib(const std::uint8_t* data, std::size_t size, std::size_t maxPixels) {
    constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
    if (!data || size < kInfoHeader || size > 0x7FFFFFFF - kFileHeader)
        return std::nullopt;
    auto read32 = [data](std::size_t at) {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
               static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    };
    const std::uint32_t headerSize = read32(0);
    const unsigned bitCount = static_cast<unsigned>(data[14]) | static_cast<unsigned>(data[15]) << 8;
    const std::uint32_t compression = read32(16);
    const std::uint32_t coloursUsed = read32(32);
    if (headerSize < kInfoHeader || headerSize >= size)
        return std::nullopt;
    // Where the rows begin: after the header, the three masks that follow a plain header with BI_BITFIELDS, and
    // the colour table.
    std::size_t offset = headerSize;
    if (headerSize == kInfoHeader && compression == 3)
        offset += 12;
    const std::size_t colours = coloursUsed ? coloursUsed : (bitCount <= 8 ? std::size_t{1} << bitCount : 0);
    if (colours > 256)
        return std::nullopt;
    offset += colours * 4;
    if (offset >= size)
        return std::nullopt;
    // Uncompressed rows must all be there: stb would make black rows of what is missing.
    if (compression == 0 || compression == 3) {
        const std::int64_t width = static_cast<std::int32_t>(read32(4));
        const std::int64_t height = static_cast<std::int32_t>(read32(8));
        const std::uint64_t rowBytes =
            (static_cast<std::uint64_t>(width < 0 ? -width : width) * bitCount + 31) / 32 * 4;
        if (rowBytes * static_cast<std::uint64_t>(height < 0 ? -height : height) > size - offset)
            return std::nullopt;
    }
    // A file header in front makes it a BMP file.
    std::vector<std::uint8_t> file(kFileHeader + size);
    auto write32 = [&file](std::size_t at, std::size_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    write32(2, file.size());
    write32(10, kFileHeader + offset);
    std::copy(data, data + size, file.begin() + kFileHeader);
    return DecodeImage(file.data(), file.size(), maxPixels);
}
