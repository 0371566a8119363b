#include "history/PreviewThumbnail.h"

#include "base/ImageDecoding.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "base/ThirdPartyWarnings.h"
#include <stb/stb_image_resize.h>
#include "base/ThirdPartyWarningsEnd.h"

namespace {
// Preview files are 100 pixels high at most and as wide as the widest selection; four megapixels leave room for any
// of them without letting a crafted header of a few bytes take hundreds of megabytes.
constexpr std::size_t kLargestPicturePixels = 2048 * 2048;

bool IsJpeg(const std::uint8_t* data, std::size_t size) {
    return data && size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}
} // namespace

PreviewSize PreviewDisplaySize(int width, int height) {
    PreviewSize size{width, height};
    if (size.width > kPreviewBoxWidth) {
        size.height = static_cast<int>(static_cast<double>(kPreviewBoxWidth) / size.width * size.height);
        size.width = kPreviewBoxWidth;
    }
    if (size.height > kPreviewBoxHeight) {
        size.width = static_cast<int>(static_cast<double>(kPreviewBoxHeight) / size.height * size.width);
        size.height = kPreviewBoxHeight;
    }
    return size;
}

std::optional<PreviewThumbnail> MakePreviewThumbnail(const std::uint8_t* data, std::size_t size) {
    if (!IsJpeg(data, size))
        return std::nullopt;
    const auto decoded = DecodeImage(data, size, kLargestPicturePixels);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0)
        return std::nullopt;
    const PreviewSize shown = PreviewDisplaySize(decoded->width, decoded->height);
    if (shown.width <= 0 || shown.height <= 0)
        return std::nullopt;
    PreviewThumbnail thumbnail;
    thumbnail.width = shown.width;
    thumbnail.height = shown.height;
    thumbnail.bgra.resize(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height) * 4);
    if (shown.width == decoded->width && shown.height == decoded->height)
        thumbnail.bgra = decoded->rgba;
    else if (!stbir_resize_uint8(decoded->rgba.data(), decoded->width, decoded->height, 0, thumbnail.bgra.data(),
                                 shown.width, shown.height, 0, 4))
        return std::nullopt;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            std::uint8_t* pixel = &thumbnail.bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                                                   static_cast<std::size_t>(x)) *
                                                  4];
            const bool frame = x == 0 || y == 0 || x == shown.width - 1 || y == shown.height - 1;
            const std::uint8_t red = pixel[0];
            pixel[0] = frame ? 0 : pixel[2];
            pixel[1] = frame ? 0 : pixel[1];
            pixel[2] = frame ? 0 : red;
            pixel[3] = 0;
        }
    }
    return thumbnail;
}
