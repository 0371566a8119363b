#include "platform/ImageDecoding.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include "platform/ThirdPartyWarnings.h"
#include <stb/stb_image.h>
#include "platform/ThirdPartyWarningsEnd.h"

std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return std::nullopt;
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

std::optional<RgbaImage> DecodeImage(const std::uint8_t* data, std::size_t size, std::size_t maxPixels) {
    if (!data || size == 0 || size > 0x7FFFFFFF)
        return std::nullopt;
    int width = 0, height = 0, components = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components) || width <= 0 ||
        height <= 0 || static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maxPixels)
        return std::nullopt;
    return DecodeImage(data, size);
}
