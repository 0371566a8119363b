#pragma once
// Where the scrolling capture's status window goes: beside the selection, on the selection's monitor, never over
// the selection (it would be in every grab).
#include <optional>

#include "capture/DrawingShapes.h"

// The window's top left corner: right of the selection, else left of it, below it, above it, `gap` pixels off and
// aligned with its top or left edge as far as the monitor allows. None when no side has room.
std::optional<Point> PlaceBesideSelection(const PixelRect& selection, const PixelRect& monitor, int width, int height,
                                          int gap);
