#include "SyntheticScreenshot.h"

#include <algorithm>
#include <cmath>

namespace {
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

void Fill(SyntheticScreenshot& s, int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int y = y0; y < y0 + h && y < s.height; ++y)
        for (int x = x0; x < x0 + w && x < s.width; ++x) {
            std::uint8_t* p = &s.bgrx[(static_cast<size_t>(y) * s.width + x) * 4];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}
} // namespace

SyntheticScreenshot MakeSyntheticScreenshot(int width, int height) {
    SyntheticScreenshot s;
    s.width = width;
    s.height = height;
    s.bgrx.assign(static_cast<size_t>(width) * height * 4, 0);
    // Desktop background: a soft diagonal gradient.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &s.bgrx[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(120 + 100 * x / width);
            p[1] = static_cast<std::uint8_t>(80 + 60 * y / height);
            p[2] = static_cast<std::uint8_t>(40 + 40 * (x + y) / (width + height));
        }
    Lcg random{12345};
    // Windows with title bars and text.
    for (int window = 0; window < 6; ++window) {
        const int w = width / 3 + static_cast<int>(random.Next() % (width / 4));
        const int h = height / 3 + static_cast<int>(random.Next() % (height / 4));
        const int x0 = static_cast<int>(random.Next() % (width - w));
        const int y0 = static_cast<int>(random.Next() % (height - h));
        Fill(s, x0, y0, w, h, 250, 250, 250);
        Fill(s, x0, y0, w, 30, 32, 100, 200);
        for (int line = y0 + 45; line < y0 + h - 20; line += 18) {
            int x = x0 + 12;
            while (x < x0 + w - 40) {
                const int word = 10 + static_cast<int>(random.Next() % 50);
                for (int mark = 0; mark < word; mark += 7)
                    Fill(s, x + mark, line + static_cast<int>(random.Next() % 3), 5,
                         9 + static_cast<int>(random.Next() % 3), 30, 30, 30);
                x += word + 8;
            }
        }
    }
    // A photo-like region: smooth structure with grain.
    const int px = width / 2, py = height / 2, pw = width / 3, ph = height / 3;
    for (int y = py; y < py + ph && y < height; ++y)
        for (int x = px; x < px + pw && x < width; ++x) {
            std::uint8_t* p = &s.bgrx[(static_cast<size_t>(y) * width + x) * 4];
            const double v = 0.5 + 0.25 * std::sin(x * 0.013) * std::cos(y * 0.021) + 0.2 * std::sin((x + y) * 0.004);
            const int grain = static_cast<int>(random.Next() % 24) - 12;
            p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * 180) + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * 220) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * 140) + 60 + grain, 0, 255));
        }
    return s;
}
