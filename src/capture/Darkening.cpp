#include "capture/Darkening.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

std::uint8_t DarkenChannel(std::uint8_t value, int alpha) {
    // value * (255 - alpha) / 255, rounded to nearest, exactly as in integer blending with premultiplied black.
    const int kept = 255 - alpha;
    return static_cast<std::uint8_t>((value * kept + 127) / 255);
}

namespace {
void DarkenRows(const PixelView& source, std::uint8_t* target, int alpha, int firstRow, int endRow) {
    // Every byte of a row in one flat loop that the compiler turns into vector code; the fourth byte of a pixel is
    // unused and darkens along with the rest. x / 255 is (x + 1 + (x >> 8)) >> 8 for every x that can occur here.
    const std::uint16_t kept = static_cast<std::uint16_t>(255 - alpha);
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* in = source.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride);
        std::uint8_t* out = target + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.stride);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const std::uint16_t x = static_cast<std::uint16_t>(in[i] * kept + 127);
            out[i] = static_cast<std::uint8_t>((x + 1 + (x >> 8)) >> 8);
        }
    }
}
} // namespace

void DarkenPixels(const PixelView& source, std::uint8_t* target, int alpha) {
    // A large desktop is tens of megabytes of fresh memory: a few threads share the rows and the page faults.
    constexpr long long kPixelsPerThread = 2'000'000;
    const long long pixels = static_cast<long long>(source.width) * source.height;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = static_cast<int>(std::min<long long>({4, cores, std::max(1LL, pixels / kPixelsPerThread)}));
    if (threads <= 1) {
        DarkenRows(source, target, alpha, 0, source.height);
        return;
    }
    std::vector<std::thread> workers;
    const int rowsEach = (source.height + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int first = t * rowsEach;
        const int end = std::min(source.height, first + rowsEach);
        if (first < end)
            workers.emplace_back(DarkenRows, std::cref(source), target, alpha, first, end);
    }
    DarkenRows(source, target, alpha, 0, std::min(source.height, rowsEach));
    for (std::thread& worker : workers)
        worker.join();
}
