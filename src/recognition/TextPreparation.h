#pragma once
// The selection's picture made ready for the recogniser, which reads dark text on a light ground best with capitals
// about 30 px high: light-on-dark is inverted, small text is scaled up, a margin of ground is added, and the layout
// is chosen from the lines found: a few lines are read one by one, many as one block.
#include <vector>

#include "recognition/GreyImage.h"

enum class TextLayout { Lines, Block };

// Up to this many lines are read one by one; the recogniser's block layout does better with more.
constexpr std::size_t kMostLinesReadOneByOne = 8;

struct LineRows {
    int top = 0;
    int bottom = 0; // one past the line's last row with ink
};

struct PreparedPicture {
    GreyImage image; // empty when there is nothing to read
    TextLayout layout = TextLayout::Block;
    // For Lines: each line's band of rows in `image`, from halfway to the line above to halfway to the one below.
    std::vector<LineRows> lines;
    double scale = 1.0;
    bool inverted = false;
};

constexpr int kSmallestReadableHeight = 8; // px of selection; lower reads as no text
constexpr int kWantedCapitalHeight = 30;

// The grey level that best splits the picture into two classes (Otsu).
int InkThreshold(const GreyImage& picture);
// More of the picture is darker than the threshold: light text on a dark ground.
bool LightOnDark(const GreyImage& picture, int threshold);
// Runs of rows holding ink (darker than the threshold, or lighter when `inverted`), top to bottom; a dot above a
// letter joins its line.
std::vector<LineRows> FindTextLines(const GreyImage& picture, int threshold, bool lightInk);
// The capitals' height the lines suggest (their median ink height without the descenders' share); 0 with no lines.
int CapitalHeightOf(const std::vector<LineRows>& lines);
// Bilinear; `scale` above 1 enlarges.
GreyImage Scaled(const GreyImage& picture, double scale);

PreparedPicture PrepareForReading(const GreyImage& selection);
