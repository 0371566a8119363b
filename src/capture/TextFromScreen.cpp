#include "capture/TextFromScreen.h"

bool IsReadTextKey(unsigned virtualKey, bool ctrl, bool alt) {
    return virtualKey == 'O' && !ctrl && !alt;
}

GreyImage SelectionForReading(const PixelView& frozen, const Selection& selection) {
    return GreyOf(frozen, selection.left, selection.top, selection.width, selection.height);
}
