#pragma once
// The arrow keys on the overlay: they move the selection, or with Shift its right or bottom edge, by a step, and keep
// it on the desktop. Overlay coordinates, as in SelectionGeometry.
#include <vector>

#include "capture/SelectionGeometry.h"

enum class NudgeDirection { Left, Right, Up, Down };

// 10 pixels with Ctrl, 1 without.
int NudgeStep(bool ctrl);

// The selection after one arrow key on a desktop of desktopWidth x desktopHeight. Moving keeps the size and stops at
// the desktop's edges; resizing moves the right or bottom edge and keeps at least one pixel, because a size of 0
// would store the whole desktop. A selection without area (a click) does not move.
Selection NudgeSelection(const Selection& selection, NudgeDirection direction, bool resize, int step, int desktopWidth,
                         int desktopHeight);

// Where the confirm panel's anchor (the release point it was placed by) goes when the selection changes from
// `before` to `after`: along with the edge it is nearer to, on each axis.
Point FollowNudge(Point anchor, const Selection& before, const Selection& after);

// What a change of the framed selection from `before` to `after` repaints: where the two frames differ and both
// one-pixel frames. The frozen picture inside both stays as it was, so a large selection moved by a pixel repaints
// strips, not its area.
std::vector<FrameBounds> NudgeRepaintAreas(const FrameBounds& before, const FrameBounds& after);
