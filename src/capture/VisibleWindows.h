#pragma once
#include <windows.h>

#include <vector>

#include "capture/WindowSnap.h"

// The top-level windows a user sees, topmost first, with their visible frame bounds relative to `origin`: shown, not
// minimised, not cloaked, not click-through, not empty, and not `except`.
std::vector<WindowBounds> ListVisibleWindows(POINT origin, HWND except);

// The window Ctrl highlights, painted over the darkened overlay within `area`: undarkened from `frozen` (the frozen
// picture's DC) inside an accent frame 2 pixels wide at 96 DPI.
void PaintSnapHighlight(HDC dc, const Selection& window, const RECT& area, HDC frozen, UINT dpi);
