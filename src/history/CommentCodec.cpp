#include "history/CommentCodec.h"

#include <zlib.h>

#include <climits>

std::vector<std::uint8_t> CompressComment(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> InflateComment(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    if (!data || size == 0 || size > UINT_MAX)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::string text;
    unsigned char chunk[16384];
    int status = Z_OK;
    // Grows the result a chunk at a time, so that a small crafted stream cannot ask for a large buffer up front.
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const std::size_t produced = sizeof chunk - stream.avail_out;
        if (text.size() + produced > limit) {
            status = Z_DATA_ERROR;
            break;
        }
        text.append(reinterpret_cast<const char*>(chunk), produced);
        // All input used and nothing more to give: the stream is cut short.
        if (status == Z_OK && stream.avail_in == 0 && produced < sizeof chunk) {
            status = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return text;
}
