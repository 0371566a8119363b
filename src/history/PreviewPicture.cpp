#include "history/PreviewPicture.h"

#include <vector>

#include "base/ImageDecoding.h"
#include "history/PreviewSize.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "base/ThirdPartyWarnings.h"
#include <stb/stb_image_resize.h>
#include "base/ThirdPartyWarningsEnd.h"

EncodedImage MakePreviewJpeg(const std::uint8_t* picture, std::size_t size) {
    const auto decoded = DecodeImage(picture, size);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0)
        return {};
    const PreviewSize preview = PreviewPictureSize(decoded->width, decoded->height);
    if (preview.width <= 0 || preview.height <= 0)
        return {};
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(preview.width) *
                                     static_cast<std::size_t>(preview.height) * 4);
    if (preview.width == decoded->width && preview.height == decoded->height)
        scaled = decoded->rgba;
    else if (!stbir_resize_uint8(decoded->rgba.data(), decoded->width, decoded->height, 0, scaled.data(), preview.width,
                                 preview.height, 0, 4))
        return {};
    // RGBA to the blue-green-red order of the encoder's pixels.
    for (std::size_t i = 0; i + 3 < scaled.size(); i += 4) {
        const std::uint8_t red = scaled[i];
        scaled[i] = scaled[i + 2];
        scaled[i + 2] = red;
        scaled[i + 3] = 0;
    }
    PixelView view;
    view.pixels = scaled.data();
    view.width = preview.width;
    view.height = preview.height;
    view.stride = preview.width * 4;
    return EncodeJpeg(view, kPreviewJpegQuality);
}
