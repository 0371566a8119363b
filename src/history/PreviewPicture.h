#pragma once
// The preview picture of an upload, made from the uploaded JPEG. Portable.
#include <cstddef>
#include <cstdint>

#include "base/ImageCodecs.h"

// The JPEG quality of preview pictures.
constexpr int kPreviewJpegQuality = 90;

// Decodes the picture, scales it to PreviewPictureSize with a filter that averages the pixels it drops, and encodes
// the result as JPEG. Empty for bytes that are no picture or when the encoder fails.
EncodedImage MakePreviewJpeg(const std::uint8_t* picture, std::size_t size);
