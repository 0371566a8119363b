#include "capture/PinGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr int kWheelNotch = 120;

int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

// Distance between two rectangles, squared; 0 when they touch or overlap.
std::int64_t GapSquared(const PixelRect& a, const PixelRect& b) {
    const std::int64_t dx = std::max({0, b.left - a.right, a.left - b.right});
    const std::int64_t dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}
} // namespace

int NextPinZoom(int zoom, int notches) {
    // A zoom off the steps (none is made here) comes back onto them with the first notch.
    const int onStep = zoom / kPinZoomStep * kPinZoomStep;
    return Clamp(onStep + notches * kPinZoomStep, kPinZoomMin, kPinZoomMax);
}

int NextPinOpacity(int opacity, int notches) {
    const int onStep = opacity / kPinOpacityStep * kPinOpacityStep;
    return Clamp(onStep + notches * kPinOpacityStep, kPinOpacityMin, kPinOpacityMax);
}

int ZoomedLength(int length, int zoom) {
    const std::int64_t zoomed = (static_cast<std::int64_t>(length) * zoom + 50) / 100;
    return static_cast<int>(std::max<std::int64_t>(1, zoomed));
}

int AlphaOfOpacity(int opacity) {
    return (Clamp(opacity, 0, 100) * 255 + 50) / 100;
}

PixelRect PinWindowAt(Point pictureTopLeft, int width, int height, int zoom) {
    const int left = pictureTopLeft.x - kPinFrame, top = pictureTopLeft.y - kPinFrame;
    return PixelRect{left, top, left + ZoomedLength(width, zoom) + 2 * kPinFrame,
                     top + ZoomedLength(height, zoom) + 2 * kPinFrame};
}

PixelRect ZoomAroundPointer(const PixelRect& window, Point pointer, int width, int height, int oldZoom, int newZoom) {
    const int oldWidth = ZoomedLength(width, oldZoom), oldHeight = ZoomedLength(height, oldZoom);
    const int newWidth = ZoomedLength(width, newZoom), newHeight = ZoomedLength(height, newZoom);
    // The pointer's place in the picture as a part of its size, kept inside it (the pointer may rest on the frame).
    const double partX = std::clamp((pointer.x - window.left - kPinFrame + 0.5) / oldWidth, 0.0, 1.0);
    const double partY = std::clamp((pointer.y - window.top - kPinFrame + 0.5) / oldHeight, 0.0, 1.0);
    const int pictureLeft = pointer.x - static_cast<int>(std::floor(partX * newWidth));
    const int pictureTop = pointer.y - static_cast<int>(std::floor(partY * newHeight));
    return PixelRect{pictureLeft - kPinFrame, pictureTop - kPinFrame, pictureLeft + newWidth + kPinFrame,
                     pictureTop + newHeight + kPinFrame};
}

int WheelNotches::Add(int delta) {
    rest_ += delta;
    const int notches = rest_ / kWheelNotch;
    rest_ -= notches * kWheelNotch;
    return notches;
}

PixelRect KeepOnAMonitor(const PixelRect& window, const std::vector<PixelRect>& monitors) {
    if (monitors.empty())
        return window;
    const PixelRect* nearest = &monitors.front();
    for (const PixelRect& monitor : monitors) {
        if (!Intersect(window, monitor).Empty())
            return window;
        if (GapSquared(window, monitor) < GapSquared(window, *nearest))
            nearest = &monitor;
    }
    return PlaceInside(Point{window.left, window.top}, window.Width(), window.Height(), *nearest);
}

PixelRect PlaceInside(Point at, int width, int height, const PixelRect& monitor) {
    // Larger than the monitor: its top-left corner shows.
    const int left = std::max(monitor.left, std::min(at.x, monitor.right - width));
    const int top = std::max(monitor.top, std::min(at.y, monitor.bottom - height));
    return PixelRect{left, top, left + width, top + height};
}
