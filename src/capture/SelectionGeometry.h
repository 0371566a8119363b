#pragma once
// The overlay's selection rules in overlay coordinates (origin at the desktop's top-left corner): drawing, the hover
// test over the frame, resizing by edges and corners, and where the confirm panel goes.

// The selected region, without its frame.
struct Selection {
    int left = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    bool operator==(const Selection& other) const {
        return left == other.left && top == other.top && height == other.height && width == other.width;
    }
};

// Bounds of the selection image: the region plus a one-pixel frame on every side.
struct FrameBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameBounds& other) const {
        return left == other.left && top == other.top && width == other.width && height == other.height;
    }
};

enum HandleCode : int {
    LeftEdgeHandle = 0,
    RightEdgeHandle = 1,
    TopEdgeHandle = 2,
    BottomEdgeHandle = 3,
    TopLeftHandle = 4,
    TopRightHandle = 5,
    BottomLeftHandle = 6,
    BottomRightHandle = 7,
};

enum class OverlayCursor { Cross, SizeNWSE, SizeNESW, SizeWE, SizeNS };

struct HoverResult {
    bool overHandle = false;
    OverlayCursor cursor = OverlayCursor::Cross;
    int handleCode = 0; // unchanged from the previous code when nothing matched
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

FrameBounds FramedBounds(const Selection& selection);
// The selection read back from the image at button up; a negative size becomes 0.
Selection SelectionOfFrame(const FrameBounds& frame);

// The region spanned by the anchor (where the button went down) and the pointer, in either direction.
Selection DrawnSelection(int anchorX, int anchorY, int x, int y);

// Corners are tested before edges (7 pixels around a corner, 3 across an edge), in a fixed order.
HoverResult HoverTest(const FrameBounds& frame, int x, int y, int previousCode);

// One pointer move while a handle is dragged: returns the region to draw. The handle code turns into another one
// when the dragged edge passes the fixed one, and the stored selection changes where the edges swap.
Selection ResizeSelection(Selection& stored, int& handleCode, int x, int y);

// The confirm panel's top-left corner: 10 pixels right of and below the release point, or left of and above it when
// it would leave the window.
Point PlaceConfirmPanel(int x, int y, int panelWidth, int panelHeight, int windowWidth, int windowHeight);
