#include "Jpeg.h"

#include <csetjmp>
#include <cstdio>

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

// Only plain C objects live in this frame: longjmp skips destructors.
bool ReadHeader(const unsigned char* data, unsigned long size, PictureInfo& info) {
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
    jpeg_mem_src(&decoder, data, size);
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

bool ProbeJpeg(const std::string& bytes, PictureInfo& info) {
    info = PictureInfo{};
    size_t n = bytes.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8 || at(2) != 0xFF || at(n - 2) != 0xFF || at(n - 1) != 0xD9)
        return false;
    PictureInfo read;
    if (!ReadHeader(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(n), read))
        return false;
    if (read.width == 0 || read.height == 0)
        return false;
    info = read;
    return true;
}
