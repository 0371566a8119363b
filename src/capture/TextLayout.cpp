#include "capture/TextLayout.h"

#include <algorithm>

namespace {
int Width(const std::vector<int>& extents, std::size_t begin, std::size_t end) {
    if (end <= begin)
        return 0;
    return extents[end - 1] - (begin > 0 ? extents[begin - 1] : 0);
}
} // namespace

std::vector<TextLine> BreakLines(const std::wstring& text, const std::vector<int>& extents, int room) {
    std::vector<TextLine> lines;
    const std::size_t size = std::min(text.size(), extents.size());
    std::size_t begin = 0;
    while (begin < size) {
        std::size_t end = begin + 1; // one letter at least, however narrow the room
        while (end < size && Width(extents, begin, end + 1) <= room)
            ++end;
        std::size_t next = end;
        if (end < size) {
            // Back to the last space that fits; a space right after the line is where it breaks too.
            std::size_t space = end;
            while (space > begin && text[space] != L' ')
                --space;
            if (space > begin) {
                end = space;
                next = space + 1;
            }
        }
        lines.push_back(TextLine{begin, end, Width(extents, begin, end)});
        begin = next;
    }
    return lines;
}

int TextOutlineWidth(Rgb colour, int fontHeight) {
    return NeedsDarkEdge(colour) ? std::max(1, (fontHeight + 10) / 20) : 0;
}
