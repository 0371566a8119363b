#pragma once
// Ctrl on the overlay picks a window: the rule that chooses it from the windows as they stood when the desktop froze.
#include <optional>
#include <vector>

#include "capture/SelectionGeometry.h"

// A window's visible bounds in overlay coordinates; right and bottom are outside it.
struct WindowBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The topmost window containing the point, as a selection clipped to the desktop (desktopWidth x desktopHeight);
// nothing when no window holds the point. `windowsTopFirst` is in Z order, the topmost first.
std::optional<Selection> WindowSelectionAt(const std::vector<WindowBounds>& windowsTopFirst, Point point,
                                           int desktopWidth, int desktopHeight);
