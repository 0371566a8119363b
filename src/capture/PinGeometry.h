#pragma once
// A pin's arithmetic: its zoom and opacity steps, the window that keeps the point under the pointer in place while
// it zooms, and where a pin goes so that a monitor shows it. Screen coordinates in physical pixels. Portable.
#include <vector>

#include "capture/DrawingShapes.h"

// The accent frame around a pin's picture, outside its pixels.
constexpr int kPinFrame = 1;
// Percent of the picture's own size.
constexpr int kPinZoomStep = 10, kPinZoomMin = 10, kPinZoomMax = 800;
constexpr int kPinOpacityStep = 10, kPinOpacityMin = 20, kPinOpacityMax = 100;

// One wheel notch per step: positive notches zoom in (make it more opaque), negative ones out.
int NextPinZoom(int zoom, int notches);
int NextPinOpacity(int opacity, int notches);
// The picture's length at that zoom, at least one pixel.
int ZoomedLength(int length, int zoom);
// Below 100 % the picture is smoothed; at 100 % and above every pixel stays a sharp block.
inline bool SmoothAtZoom(int zoom) {
    return zoom < 100;
}
// The layered window's alpha for an opacity in percent.
int AlphaOfOpacity(int opacity);

// The pin's window (frame included) for a picture of `width` x `height`.
PixelRect PinWindowAt(Point pictureTopLeft, int width, int height, int zoom);
// The window after a zoom from `oldZoom` to `newZoom`, such that the picture's point under `pointer` stays under it.
PixelRect ZoomAroundPointer(const PixelRect& window, Point pointer, int width, int height, int oldZoom, int newZoom);

// The wheel's deltas (120 a notch) as whole notches; what is left of a finer wheel's delta waits for the next one.
class WheelNotches {
public:
    int Add(int delta);

private:
    int rest_ = 0;
};

// A window no monitor shows any more (its monitor went away) goes onto the nearest monitor, inside it as far as it
// fits; a window that is still partly shown stays. `monitors` are their work areas; none leaves it where it is.
PixelRect KeepOnAMonitor(const PixelRect& window, const std::vector<PixelRect>& monitors);
// A window of that size with its top-left corner at `at`, moved inside `monitor` as far as it fits.
PixelRect PlaceInside(Point at, int width, int height, const PixelRect& monitor);
