// Stitching a scrolling capture natively: 1920-wide grabs of 1000 rows (a 60-row fixed header over a busy page)
// scrolled by 300 rows each, against a plain copy of the same grabs' rows. Prints figures and ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchLine.h"
#include "SyntheticScreenshot.h"
#include "capture/ScrollStitcher.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kGrabRows = 1000, kHeaderRows = 60, kStep = 300, kContentRows = 4000;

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
} // namespace

int main() {
    const SyntheticScreenshot content = MakeSyntheticScreenshot(kWidth, kContentRows);
    const SyntheticScreenshot header = MakeSyntheticScreenshot(kWidth, kHeaderRows);
    const size_t rowBytes = static_cast<size_t>(kWidth) * 4;
    const int body = kGrabRows - kHeaderRows;
    std::vector<std::vector<std::uint8_t>> grabs;
    for (int offset = 0; offset + body <= kContentRows; offset += kStep) {
        std::vector<std::uint8_t> grab(rowBytes * kGrabRows);
        std::memcpy(grab.data(), header.bgrx.data(), rowBytes * kHeaderRows);
        std::memcpy(grab.data() + rowBytes * kHeaderRows, content.bgrx.data() + rowBytes * static_cast<size_t>(offset),
                    rowBytes * static_cast<size_t>(body));
        grabs.push_back(std::move(grab));
    }
    auto view = [&](const std::vector<std::uint8_t>& grab) {
        return PixelView{grab.data(), kWidth, kGrabRows, kWidth * 4};
    };

    int height = 0;
    bool exact = true;
    const double stitchMs = MedianMs(5, [&] {
        ScrollStitcher stitcher;
        stitcher.Begin(view(grabs[0]));
        for (size_t i = 1; i < grabs.size(); ++i)
            exact = stitcher.Add(view(grabs[i])) == StitchStep::Appended && exact;
        height = stitcher.Height();
    });
    std::vector<std::uint8_t> copy(rowBytes * kGrabRows);
    volatile std::uint8_t sink = 0;
    const double copyMs = MedianMs(5, [&] {
        for (const auto& grab : grabs) {
            std::memcpy(copy.data(), grab.data(), copy.size());
            sink = sink + copy[copy.size() / 2];
        }
    });
    const double grabCount = static_cast<double>(grabs.size());
    const int appended = height - kGrabRows;
    std::printf("%zu grabs of %dx%d, %d rows each step: stitched %d rows (%s)\n", grabs.size(), kWidth, kGrabRows,
                kStep, height, exact ? "every step matched" : "A STEP DID NOT MATCH");
    bench::Line("stitching 1000 rows of a 1920-wide grab (native)", stitchMs / grabCount, "ms",
                "plain copy of those 1000 rows", copyMs / grabCount, "<= 3.00");
    bench::Line("stitching per 1000 appended rows, 300 new of 1000 a grab (native)", stitchMs * 1000.0 / appended, "ms",
                "plain copy of the grabs they came in", copyMs * 1000.0 / appended, "-");
    return 0;
}
