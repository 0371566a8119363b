// Storing a 3840x2160 screenshot natively: our whole path (encode into memory, one file write) against the bare
// libjpeg-turbo encode of the same pixels and against libpng at the same zlib level. Prints figures and ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "BenchLine.h"
#include "SyntheticScreenshot.h"
#include "base/ImageCodecs.h"

namespace {
using Clock = std::chrono::steady_clock;

// Median of several runs, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void WriteFile(const char* path, const EncodedImage& bytes) {
    FILE* file = std::fopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

size_t BareJpeg(const SyntheticScreenshot& s, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr error{};
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(s.width);
    c.image_height = static_cast<JDIMENSION>(s.height);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&s.bgrx[static_cast<size_t>(c.next_scanline) * s.width * 4]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return size;
}

size_t LibPng(const SyntheticScreenshot& s, int level, const char* path) {
    FILE* file = std::fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < s.height; ++y)
        png_write_row(png, &s.bgrx[static_cast<size_t>(y) * s.width * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    long size = std::ftell(file);
    std::fclose(file);
    return static_cast<size_t>(size);
}
} // namespace

int main() {
    const SyntheticScreenshot shot = MakeSyntheticScreenshot(3840, 2160);
    const PixelView view{shot.bgrx.data(), shot.width, shot.height, shot.width * 4};
    std::printf("storing a synthetic 3840x2160 screenshot (native, median of 5)\n");
    std::printf("%-34s %10s %12s %8s %6s\n", "figure", "ms", "bytes", "ratio", "goal");

    size_t bareSize = 0, oursJpegSize = 0;
    const double bare = MedianMs(5, [&] { bareSize = BareJpeg(shot, 95); });
    const double ours = MedianMs(5, [&] {
        EncodedImage bytes = EncodeJpeg(view, 95);
        oursJpegSize = bytes.size();
        WriteFile("/tmp/glimmet-bench.jpg", bytes);
    });
    std::printf("%-34s %10.1f %12zu\n", "libjpeg-turbo bare encode q95", bare, bareSize);
    std::printf("%-34s %10.1f %12zu %8.2f %6s\n", "ours: encode + file, q95", ours, oursJpegSize, ours / bare, "1.30");

    size_t libpngSize = 0, oursPngSize = 0;
    const double libpng = MedianMs(3, [&] { libpngSize = LibPng(shot, 7, "/tmp/glimmet-bench-libpng.png"); });
    const double oursPng = MedianMs(3, [&] {
        EncodedImage bytes = EncodePng(view, 7);
        oursPngSize = bytes.size();
        WriteFile("/tmp/glimmet-bench.png", bytes);
    });
    std::printf("%-34s %10.1f %12zu\n", "libpng + zlib level 7, file", libpng, libpngSize);
    std::printf("%-34s %10.1f %12zu %8.2f %6s\n", "ours: encode + file, level 7", oursPng, oursPngSize,
                oursPng / libpng, "1.00");
    std::printf("%-34s %10s %12s %8.3f %6s\n", "ours/libpng size", "", "", double(oursPngSize) / libpngSize, "1.00");
    bench::Line("store JPEG q95 3840x2160 (native): encode + file", ours, "ms", "libjpeg-turbo bare encode q95", bare,
                "<= 1.30");
    bench::Line("store PNG level 7 3840x2160 (native): encode + file", oursPng, "ms", "libpng + zlib level 7, file",
                libpng, "<= 1.00");
    bench::Line("PNG level 7 file size (native)", static_cast<double>(oursPngSize), "bytes", "libpng level 7 file size",
                static_cast<double>(libpngSize), "<= 1.00");
    std::remove("/tmp/glimmet-bench.jpg");
    std::remove("/tmp/glimmet-bench.png");
    std::remove("/tmp/glimmet-bench-libpng.png");
    return 0;
}
