#include "Jpeg.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace {
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// libjpeg's default error handler ends the process; this one jumps back to the probe instead.
[[noreturn]] void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Warnings about odd but readable files are none of the log's business.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

// libjpeg's source reading the bytes a piece at a time, so that a picture in a file is not read whole.
struct PieceSource {
    jpeg_source_mgr base;
    const ByteSource* bytes;
    std::uint64_t next;
    JOCTET piece[65536];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr decoder) {
    auto* source = reinterpret_cast<PieceSource*>(decoder->src);
    std::size_t got =
        source->bytes->ReadSome(source->next, reinterpret_cast<char*>(source->piece), sizeof source->piece);
    if (got == 0) {
        // As libjpeg's own sources do at the end: a fake end marker, and the header reader reports what is missing.
        static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
        source->base.next_input_byte = kEnd;
        source->base.bytes_in_buffer = 2;
        return TRUE;
    }
    source->next += got;
    source->base.next_input_byte = source->piece;
    source->base.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr decoder, long count) {
    auto* source = reinterpret_cast<PieceSource*>(decoder->src);
    if (count <= 0)
        return;
    auto skip = static_cast<std::size_t>(count);
    if (skip <= source->base.bytes_in_buffer) {
        source->base.next_input_byte += skip;
        source->base.bytes_in_buffer -= skip;
        return;
    }
    source->next += skip - source->base.bytes_in_buffer;
    source->base.bytes_in_buffer = 0;
    FillInput(decoder);
}

// Only plain C objects live in this frame: longjmp skips destructors.
bool ReadHeader(PieceSource& source, PictureInfo& info) {
    jpeg_decompress_struct decoder;
    ErrorManager errors;
    decoder.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = IgnoreMessage;
    errors.base.output_message = IgnoreOutput;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    source.base.init_source = InitSource;
    source.base.fill_input_buffer = FillInput;
    source.base.skip_input_data = SkipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = TermSource;
    source.base.bytes_in_buffer = 0;
    source.base.next_input_byte = nullptr;
    decoder.src = &source.base;
    bool ok = jpeg_read_header(&decoder, TRUE) == JPEG_HEADER_OK;
    if (ok) {
        info.width = decoder.image_width;
        info.height = decoder.image_height;
        info.components = decoder.num_components;
    }
    jpeg_destroy_decompress(&decoder);
    return ok;
}
} // namespace

bool ProbeJpeg(const ByteSource& bytes, PictureInfo& info) {
    info = PictureInfo{};
    std::uint64_t n = bytes.Size();
    if (n < 4 || bytes.Read(0, 3) != "\xFF\xD8\xFF" || bytes.Read(n - 2, 2) != "\xFF\xD9")
        return false;
    PictureInfo read;
    auto source = std::make_unique<PieceSource>();
    source->bytes = &bytes;
    if (!ReadHeader(*source, read))
        return false;
    if (read.width == 0 || read.height == 0)
        return false;
    info = read;
    return true;
}
