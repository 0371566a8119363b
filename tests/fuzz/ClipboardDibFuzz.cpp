// The clipboard's packed bitmap (`DecodePackedDib`) over any bytes, which any program can put there: a result has
// the size its header names, within the pixel limit, and exactly its pixels; a lower limit refuses it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzCheck.h"
#include "base/ImageDecoding.h"

namespace {
constexpr std::size_t kLimit = 512 * 512;

std::int64_t Header32(const std::uint8_t* data, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
        static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = DecodePackedDib(size ? data : nullptr, size, kLimit);
    if (!image)
        return 0;
    FUZZ_CHECK(size >= 40);
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) <= kLimit);
    FUZZ_CHECK(image->rgba.size() ==
               static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4);
    FUZZ_CHECK(image->width == std::llabs(Header32(data, 4)));
    FUZZ_CHECK(image->height == std::llabs(Header32(data, 8)));
    const std::size_t pixels = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    FUZZ_CHECK(!DecodePackedDib(data, size, pixels - 1));
    return 0;
}
