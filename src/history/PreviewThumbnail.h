#pragma once
// The preview as a history entry shows it: the preview file fitted into the entry's preview box with a black frame.
// Portable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "history/PreviewSize.h"

// The entry's preview box: 105 pixels wide, and the entry's height less the preview's margins (72 - 5 - 5) high.
constexpr int kPreviewBoxWidth = 105;
constexpr int kPreviewBoxHeight = 62;

// A wider picture is first brought to the box's width, then a higher one to its height, both keeping the proportions
// and truncating: 195 x 100 gives 105 x 53, 640 x 100 gives 105 x 16, 100 x 100 gives 62 x 62, 50 x 30 stays.
PreviewSize PreviewDisplaySize(int width, int height);

struct PreviewThumbnail {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra; // blue, green, red, unused; rows top-down
};

// Decodes a JPEG preview file and scales it to PreviewDisplaySize with a black one-pixel frame. Nothing for bytes
// that are no JPEG, and for pictures larger than a preview file can sensibly be (the file lies in a folder anyone
// can write to, and a few bytes may claim an enormous picture).
std::optional<PreviewThumbnail> MakePreviewThumbnail(const std::uint8_t* data, std::size_t size);
