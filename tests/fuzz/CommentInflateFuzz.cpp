// The comment file's inflater over any bytes and any cap: it never gives more than the cap, a result is exactly what
// the stream holds (the same under a cap of its own size, refused under one byte less), and compressing a result or
// the input itself inflates back to it. Input: two bytes of cap (in units of 16 bytes; 0 for the default), then the
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "history/CommentCodec.h"

namespace {
void CheckRoundTrip(const std::string& bytes) {
    const std::vector<std::uint8_t> file = CompressComment(bytes);
    const std::optional<std::string> back = InflateComment(file.data(), file.size());
    FUZZ_CHECK(back && *back == bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t capUnits = data[0] | data[1] << 8;
    const std::size_t cap = capUnits == 0 ? kCommentInflateLimit : capUnits * 16;
    const std::uint8_t* file = data + 2;
    const std::size_t fileSize = size - 2;

    const std::optional<std::string> text = InflateComment(fileSize ? file : nullptr, fileSize, cap);
    CheckRoundTrip(std::string(reinterpret_cast<const char*>(file), fileSize));
    if (!text)
        return 0;
    FUZZ_CHECK(text->size() <= cap);
    const std::optional<std::string> exact = InflateComment(file, fileSize, text->size());
    FUZZ_CHECK(exact && *exact == *text);
    if (!text->empty())
        FUZZ_CHECK(!InflateComment(file, fileSize, text->size() - 1));
    if (text->size() <= 65536)
        CheckRoundTrip(*text);
    return 0;
}
