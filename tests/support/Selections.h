// Selections and frames as the capture tests write them, left and top first. Portable; shared by the native and the
// Windows tests of the overlay.
#pragma once

#include "capture/SelectionGeometry.h"

inline Selection Sel(int left, int top, int width, int height) {
    Selection s;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    return s;
}

inline FrameBounds Box(int left, int top, int width, int height) {
    return FrameBounds{left, top, width, height};
}
