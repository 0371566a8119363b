#pragma once
#include <windows.h>

#include <vector>

#include "capture/WindowSnap.h"

// The top-level windows a user sees, topmost first, with their visible frame bounds relative to `origin`: shown, not
// minimised, not cloaked, not click-through, not empty, and not `except`.
std::vector<WindowBounds> ListVisibleWindows(POINT origin, HWND except);
