#pragma once
// Where the overlay's aiming aids go and what they say: the magnifier beside the pointer, kept on the pointer's
// monitor, and the selection's size beside the selection. Overlay coordinates; sizes in physical pixels.
#include <string>
#include <vector>

#include "capture/SelectionGeometry.h"

constexpr int kMagnifierZoom = 8;

// How many frozen pixels the magnifier shows across: about 120 pixels of view at 96 DPI, scaled, and odd so that
// one pixel sits in the centre.
int MagnifierCells(unsigned dpi);

// The magnifier's top-left corner: below and right of the pointer, flipped to the left or above where it would leave
// the monitor, and kept inside it.
Point PlaceMagnifier(Point pointer, int width, int height, const FrameBounds& monitor);

// The monitor a point is on: the one holding it, else the nearest (a point in a gap between monitors, or off the
// desktop); -1 when there is none.
int MonitorAt(const std::vector<FrameBounds>& monitors, Point point);

// The size label's top-left corner: just above the framed selection's top-left corner, below its bottom-left corner
// when there is no room above, inside it when there is none below either; never off the desktop sideways.
Point PlaceSizeLabel(const FrameBounds& frame, int width, int height, int desktopWidth, int desktopHeight);

// Whether `box` shares a pixel with any of `covers` (the confirm panel, the tool bar): an aid there would show in
// pieces around them.
bool LiesUnder(const FrameBounds& box, const std::vector<FrameBounds>& covers);

// "W × H".
std::wstring SelectionSizeText(int width, int height);
// "#RRGGBB".
std::wstring ColourText(int red, int green, int blue);
