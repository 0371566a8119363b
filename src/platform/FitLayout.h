#pragma once
#include <cstddef>
#include <vector>

// Widths of controls that carry a text: a layout gives each control a width at 96 DPI, scaled, and the control
// grows past it when its text in the window's font, plus the control's own margins, needs more. Plain arithmetic on
// measured extents, so that the rule is tested without a window.
namespace fit {

// The width a control takes: its layout width, or its widest text plus its margins when that is more.
int ControlWidth(int layoutWidth, int textWidth, int margins);

struct Cell {
    int layoutWidth = 0;
    int textWidth = 0;
    int margins = 0;
};

struct Row {
    std::vector<int> lefts;
    std::vector<int> widths;
    int right = 0; // the right edge of the last control, or `left` for none
};

// Controls side by side from `left`, `gap` apart, each as wide as ControlWidth says.
Row PlaceRow(int left, int gap, const std::vector<Cell>& cells);

// How many letters of a one-line text stay when it is cut to `width` with an ellipsis after them: all of them when
// the whole text fits, otherwise the most that fit together with the ellipsis (`ellipsisWidth` wide), and none when
// not even that fits. `extents[i]` is the width of the text's first i + 1 letters.
std::size_t LettersBeforeEllipsis(const std::vector<int>& extents, int width, int ellipsisWidth);

} // namespace fit
