#include "platform/FitLayout.h"

#include <algorithm>

namespace fit {

int ControlWidth(int layoutWidth, int textWidth, int margins) {
    return std::max(layoutWidth, textWidth + margins);
}

Row PlaceRow(int left, int gap, const std::vector<Cell>& cells) {
    Row row;
    row.right = left;
    int x = left;
    for (const Cell& cell : cells) {
        const int width = ControlWidth(cell.layoutWidth, cell.textWidth, cell.margins);
        row.lefts.push_back(x);
        row.widths.push_back(width);
        row.right = x + width;
        x = row.right + gap;
    }
    return row;
}

std::size_t LettersBeforeEllipsis(const std::vector<int>& extents, int width, int ellipsisWidth) {
    if (extents.empty() || extents.back() <= width)
        return extents.size();
    const int room = width - ellipsisWidth;
    // The extents grow letter by letter: the first one past the room ends what stays.
    return static_cast<std::size_t>(std::upper_bound(extents.begin(), extents.end(), room) - extents.begin());
}

} // namespace fit
