#pragma once
// Ctrl on the overlay picks a window from the windows as they stood when the desktop froze: highlighted while Ctrl is
// held, selected by a click. Overlay coordinates.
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

// The highlighted window, which follows the pointer while Ctrl is held. Each change answers what to repaint: where
// the highlight was and where it is now.
class WindowSnap {
public:
    // The pointer at `point`; `highlight` says that Ctrl is held on a shown overlay with no button down. Without it
    // the highlight goes.
    std::vector<FrameBounds> Follow(bool highlight, Point point, const std::vector<WindowBounds>& windowsTopFirst,
                                    int desktopWidth, int desktopHeight);
    // A Ctrl+click at `point`: the window there, to become the selection, and its highlight goes; nothing when no
    // window holds the point.
    struct Snapped {
        std::optional<Selection> window;
        std::vector<FrameBounds> repaint;
    };
    Snapped Click(Point point, const std::vector<WindowBounds>& windowsTopFirst, int desktopWidth, int desktopHeight);
    const std::optional<Selection>& Highlighted() const { return highlighted_; }
    void Reset() { highlighted_.reset(); }

private:
    std::optional<Selection> highlighted_;
};
