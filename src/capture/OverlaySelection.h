#pragma once
// The selection on the overlay as the mouse and the arrow keys make it: drawn from an anchor, resized by its edges
// and corners, taken from a window by a Ctrl+click, moved by the keys. Each change answers what to repaint: the
// frames it left and took; an empty answer means the frame stayed. Overlay coordinates; portable.
#include <vector>

#include "capture/SelectionGeometry.h"
#include "capture/SelectionNudge.h"

class OverlaySelection {
public:
    // No selection: its size is forgotten, and its frame rests just below a desktop of this size.
    void Reset(int desktopWidth, int desktopHeight);
    // The overlay shows: the frame rests 10 pixels below the desktop, out of reach of the hover test.
    void RestBelow(int desktopHeight);
    // No button is down any more, whatever was being dragged.
    void Rest();

    // The button goes down at `at`: with `resizeNeeded` and the pointer over an edge or corner that is dragged,
    // otherwise a new selection is drawn from there.
    std::vector<FrameBounds> Press(Point at, bool resizeNeeded);
    // A Ctrl+click at `at` took a window's rectangle: that is the selection, and moves change nothing until the
    // button is up.
    std::vector<FrameBounds> Snap(const Selection& window, Point at);
    // The pointer moved to `at` with the button down: the drawn or resized selection follows it.
    std::vector<FrameBounds> Drag(Point at);
    // The button is up at `at`: the drag ends there (even when the last move before it was not reported), and the
    // confirm panel is to be placed by that point.
    std::vector<FrameBounds> Release(Point at);
    // Another window took the mouse in the middle of a drag: it ends where it stands.
    void LoseMouse();
    // The pointer moved to `at` with no button down: the hover test over the frame. `toolAims` says that a drawing
    // tool takes the inside, up to its edges. Returns the cursor to show.
    OverlayCursor Hover(Point at, bool toolAims);
    // An arrow key: a finished selection moves, or with `resize` grows or shrinks, by the step, and stays on a
    // desktop of this size; the confirm panel's anchor follows it. Nothing while the button is down.
    std::vector<FrameBounds> Nudge(NudgeDirection direction, bool resize, bool ctrl, int desktopWidth,
                                   int desktopHeight);

    const Selection& Current() const { return selection_; }
    const FrameBounds& Frame() const { return frame_; }
    bool ButtonDown() const { return buttonDown_; }
    // Released, with an area.
    bool Finished() const { return !buttonDown_ && selection_.width > 0 && selection_.height > 0; }
    OverlayCursor Cursor() const { return cursor_; }
    // The point the confirm panel is placed by: the release point, moved along with the keys.
    Point PanelAnchor() const { return panelAnchor_; }

private:
    std::vector<FrameBounds> Follow(Point at);
    std::vector<FrameBounds> Draw(const Selection& drawn);

    Selection selection_;
    FrameBounds frame_{}; // the selection with its frame
    bool buttonDown_ = false;
    bool resizing_ = false;
    bool overHandle_ = false;
    int handleCode_ = 0;
    bool snapClick_ = false;
    Point lastDragPoint_{}; // where the selection last followed the pointer while the button was down
    Point panelAnchor_{};
    OverlayCursor cursor_ = OverlayCursor::Cross;
};
