#include "recognition/TextPreparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {
constexpr int kMargin = 12;             // px of ground around the text, after scaling: the recogniser wants a border
constexpr double kLargestScale = 4;     // a few px of "text" is noise, not a word to blow up
constexpr double kSmallestScale = 1.25; // below this, enlarging blurs more than it helps
// The descenders' share of a line's ink height in UI faces (Tahoma, Segoe UI: about 0.2 of the em below the base
// line, capitals about 0.72 above it).
constexpr double kCapitalShareOfLine = 0.78;
constexpr int kMostRowsAboveALetter = 3;

bool IsInk(std::uint8_t level, int threshold, bool lightInk) {
    return lightInk ? level > threshold : level <= threshold;
}

GreyImage Inverted(GreyImage picture) {
    for (std::uint8_t& level : picture.pixels)
        level = static_cast<std::uint8_t>(255 - level);
    return picture;
}

GreyImage WithMargin(const GreyImage& picture, int margin, std::uint8_t ground) {
    GreyImage framed;
    framed.width = picture.width + 2 * margin;
    framed.height = picture.height + 2 * margin;
    framed.pixels.assign(static_cast<std::size_t>(framed.width) * framed.height, ground);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                    framed.pixels.begin() + static_cast<std::ptrdiff_t>(y + margin) * framed.width + margin);
    return framed;
}

// The ground's level: the commonest level from `lightest` up, where the ink is not.
std::uint8_t GroundLevel(const GreyImage& picture, int lightest) {
    std::array<int, 256> counts{};
    for (std::uint8_t level : picture.pixels)
        if (level >= lightest)
            ++counts[level];
    return static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}
// The lines' rows in the prepared picture, each band reaching halfway to its neighbours (the picture's edge for the
// first and the last).
std::vector<LineRows> LineBands(const std::vector<LineRows>& lines, double scale, int margin, int height) {
    std::vector<LineRows> bands;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int top = i == 0 ? 0 : (lines[i - 1].bottom + lines[i].top) / 2;
        const int bottom = i + 1 == lines.size() ? -1 : (lines[i].bottom + lines[i + 1].top + 1) / 2;
        bands.push_back({i == 0 ? 0 : static_cast<int>(std::lround(top * scale)) + margin,
                         bottom < 0 ? height : static_cast<int>(std::lround(bottom * scale)) + margin});
    }
    return bands;
}
} // namespace

int InkThreshold(const GreyImage& picture) {
    std::array<double, 256> histogram{};
    for (std::uint8_t level : picture.pixels)
        histogram[level] += 1;
    const double total = static_cast<double>(picture.pixels.size());
    double sumAll = 0;
    for (int level = 0; level < 256; ++level)
        sumAll += level * histogram[level];
    double below = 0, sumBelow = 0, best = -1;
    int threshold = 127;
    for (int level = 0; level < 255; ++level) {
        below += histogram[level];
        sumBelow += level * histogram[level];
        const double above = total - below;
        if (below == 0 || above == 0)
            continue;
        const double meanBelow = sumBelow / below, meanAbove = (sumAll - sumBelow) / above;
        const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = level;
        }
    }
    return threshold;
}

bool LightOnDark(const GreyImage& picture, int threshold) {
    const auto dark = std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                    [threshold](std::uint8_t level) { return level <= threshold; });
    return static_cast<std::size_t>(dark) * 2 > picture.pixels.size();
}

std::vector<LineRows> FindTextLines(const GreyImage& picture, int threshold, bool lightInk) {
    std::vector<bool> inked(static_cast<std::size_t>(picture.height), false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width && !inked[y]; ++x)
            inked[y] = IsInk(picture.At(x, y), threshold, lightInk);
    std::vector<LineRows> lines;
    for (int y = 0; y < picture.height;) {
        if (!inked[y]) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < picture.height && inked[y])
            ++y;
        // A run of at most 3 rows close above is the dots of "ё" or the breve of "й" at UI sizes (a gap of 1 to 3
        // rows at 96 to 144 DPI): it belongs to the line below, which would otherwise be read without them.
        if (!lines.empty() && top - lines.back().bottom <= kMostRowsAboveALetter &&
            lines.back().bottom - lines.back().top <= kMostRowsAboveALetter)
            lines.back().bottom = y;
        else
            lines.push_back({top, y});
    }
    return lines;
}

int CapitalHeightOf(const std::vector<LineRows>& lines) {
    std::vector<int> heights;
    for (const LineRows& line : lines)
        if (line.bottom - line.top >= 3) // rules and underlines are not text
            heights.push_back(line.bottom - line.top);
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return static_cast<int>(std::lround(heights[heights.size() / 2] * kCapitalShareOfLine));
}

GreyImage Scaled(const GreyImage& picture, double scale) {
    GreyImage out;
    out.width = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    // Each output pixel's centre mapped back onto the source, in 1/256 steps.
    std::vector<int> x0(out.width), fx(out.width);
    for (int x = 0; x < out.width; ++x) {
        const double at = std::clamp((x + 0.5) / scale - 0.5, 0.0, picture.width - 1.0);
        x0[x] = std::min(static_cast<int>(at), picture.width - 1);
        fx[x] = static_cast<int>((at - x0[x]) * 256);
    }
    for (int y = 0; y < out.height; ++y) {
        const double at = std::clamp((y + 0.5) / scale - 0.5, 0.0, picture.height - 1.0);
        const int y0 = std::min(static_cast<int>(at), picture.height - 1);
        const int y1 = std::min(y0 + 1, picture.height - 1);
        const int fy = static_cast<int>((at - y0) * 256);
        const std::uint8_t* upper = picture.pixels.data() + static_cast<std::size_t>(y0) * picture.width;
        const std::uint8_t* lower = picture.pixels.data() + static_cast<std::size_t>(y1) * picture.width;
        std::uint8_t* row = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            const int a = x0[x], b = std::min(a + 1, picture.width - 1);
            const int top = upper[a] * (256 - fx[x]) + upper[b] * fx[x];
            const int bottom = lower[a] * (256 - fx[x]) + lower[b] * fx[x];
            row[x] = static_cast<std::uint8_t>((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
        }
    }
    return out;
}

PreparedPicture PrepareForReading(const GreyImage& selection) {
    PreparedPicture prepared;
    if (selection.Empty() || selection.height < kSmallestReadableHeight)
        return prepared;
    const int threshold = InkThreshold(selection);
    prepared.inverted = LightOnDark(selection, threshold);
    const std::vector<LineRows> lines = FindTextLines(selection, threshold, prepared.inverted);
    const int capital = CapitalHeightOf(lines);
    if (capital == 0)
        return prepared; // one level all over, or specks: no text
    GreyImage picture = prepared.inverted ? Inverted(selection) : selection;
    // The ground's side of the threshold, once the ink is dark.
    const int groundFrom = prepared.inverted ? 255 - threshold : threshold + 1;
    const double scale = std::min(kLargestScale, static_cast<double>(kWantedCapitalHeight) / capital);
    if (scale >= kSmallestScale) {
        prepared.scale = scale;
        picture = Scaled(picture, scale);
    }
    prepared.image = WithMargin(picture, kMargin, GroundLevel(picture, groundFrom));
    prepared.layout = lines.size() <= kMostLinesReadOneByOne ? TextLayout::Lines : TextLayout::Block;
    if (prepared.layout == TextLayout::Lines)
        prepared.lines = LineBands(lines, prepared.scale, kMargin, prepared.image.height);
    return prepared;
}
