// stb's PNG writer with zlib doing the deflate at the chosen level: stb's own deflate ignores level 0 and makes
// photos much larger.
#include <cstdint>
#include <cstdlib>

#include <zlib.h>

namespace {
unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int level) {
    uLongf capacity = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (!out)
        return nullptr;
    if (compress2(out, &capacity, data, static_cast<uLong>(length), level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(capacity);
    return out;
}
} // namespace

#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "base/ThirdPartyWarnings.h"
#include <stb/stb_image_write.h>
#include "base/ThirdPartyWarningsEnd.h"

std::uint8_t* WritePngToMemory(const std::uint8_t* rgb, int width, int height, int stride, int level, int* length) {
    // The level travels to ZlibCompress through stb's global; pictures are stored on one thread only.
    stbi_write_png_compression_level = level;
    return stbi_write_png_to_mem(rgb, stride, width, height, 3, length);
}

void FreePngMemory(std::uint8_t* data) {
    STBIW_FREE(data);
}
