// The history entry's preview over any file bytes (the pictures folder is anyone's to write into): a result always
// fits the entry's preview box, holds exactly its pixels and has its black frame; nothing else is given back.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "history/PreviewThumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto thumbnail = MakePreviewThumbnail(size ? data : nullptr, size);
    if (!thumbnail)
        return 0;
    FUZZ_CHECK(thumbnail->width > 0 && thumbnail->width <= kPreviewBoxWidth);
    FUZZ_CHECK(thumbnail->height > 0 && thumbnail->height <= kPreviewBoxHeight);
    FUZZ_CHECK(thumbnail->bgra.size() ==
               static_cast<std::size_t>(thumbnail->width) * static_cast<std::size_t>(thumbnail->height) * 4);
    const std::uint8_t* corner =
        &thumbnail
             ->bgra[(static_cast<std::size_t>(thumbnail->height - 1) * thumbnail->width + thumbnail->width - 1) * 4];
    FUZZ_CHECK(thumbnail->bgra[0] == 0 && thumbnail->bgra[1] == 0 && thumbnail->bgra[2] == 0);
    FUZZ_CHECK(corner[0] == 0 && corner[1] == 0 && corner[2] == 0);
    return 0;
}
