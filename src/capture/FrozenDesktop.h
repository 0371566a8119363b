#pragma once
// The desktop as a capture froze it: the picture 1:1, its darkened copy (what the overlay shows), both selected into
// memory DCs while the overlay shows, and the windows and monitors as they stood at that moment. Overlay coordinates
// have their origin at the virtual screen's top-left corner.
#include <windows.h>

#include <optional>
#include <vector>

#include "capture/SelectionGeometry.h"
#include "capture/WindowSnap.h"
#include "platform/Bitmap.h"

// Copies a rectangle of the virtual screen, as the user sees it, into a new bitmap; empty when memory is short.
Bitmap CopyScreenRect(const RECT& area);

class FrozenDesktop {
public:
    FrozenDesktop();

    // The virtual screen as it is now becomes the area the overlay covers; nothing is copied.
    void MeasureScreen();
    // Measures and copies the virtual screen; false when memory is short.
    bool Freeze();
    // Right after the copy: the windows (all but `except`, topmost first) and the monitors with their DPIs as the
    // frozen picture shows them. Everything the overlay asks on a move is answered from here: the system's answer
    // costs more than the rest of the move under Wine.
    void Survey(HWND except);
    // The darkened copy, and both pictures selected into their memory DCs, so that a paint only copies pixels.
    void Darken();
    void Release();

    const RECT& Area() const { return area_; } // virtual-screen coordinates
    int Width() const { return area_.right - area_.left; }
    int Height() const { return area_.bottom - area_.top; }
    Point ToOverlay(POINT screen) const { return Point{screen.x - area_.left, screen.y - area_.top}; }
    const Bitmap& Picture() const { return picture_; }
    // Null until the darkened copy is made.
    HDC PictureDc() const { return pictureDc_ ? pictureDc_->get() : nullptr; }
    HDC DarkDc() const { return darkDc_ ? darkDc_->get() : nullptr; }
    const std::vector<WindowBounds>& Windows() const { return windows_; }
    // The monitor a point is on (the nearest for a point between them), or the whole desktop when none is known.
    FrameBounds MonitorOf(Point overlayPoint) const;
    UINT DpiAt(Point overlayPoint) const;

private:
    RECT area_{};
    int darkeningAlpha_ = 89; // from the "blackPNG10px" tile
    Bitmap picture_;
    Bitmap dark_;
    std::optional<BitmapDc> pictureDc_;
    std::optional<BitmapDc> darkDc_;
    std::vector<WindowBounds> windows_;
    std::vector<FrameBounds> monitors_;
    std::vector<UINT> monitorDpis_; // of each of them
};
