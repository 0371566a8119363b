#pragma once
// What the overlay does to its own window on behalf of its parts: repaint what they name, paint the selection's
// frame, show the cursor they choose, keep the aiming aids clear of the panels, and place the panels.
#include <windows.h>

#include <optional>
#include <vector>

#include "capture/AimingAids.h"
#include "capture/FrozenDesktop.h"
#include "capture/OverlayDrawing.h"
#include "capture/OverlaySelection.h"
#include "capture/SelectionNudge.h"

class ConfirmPanel;

namespace overlay_window {
RECT ToRect(const FrameBounds& frame);
void Invalidate(HWND window, const std::vector<FrameBounds>& areas);
void Invalidate(HWND window, const std::vector<PixelRect>& areas);
// The frame's light line lies around its dark one.
FrameBounds WithLightLine(const FrameBounds& frame);
// The selection's thin frame in two tones, so that it shows on dark and on light content alike.
void PaintFrame(HDC dc, const RECT& frame);
// The frame moved: it is repainted where it was and is, and the size label follows it. Nothing when it stayed.
void Redraw(HWND window, AimingAids& aids, const std::vector<FrameBounds>& changed, const FrameBounds& frame);
HCURSOR CursorOf(OverlayCursor cursor);
void ShowOverlayCursor(OverlayCursor cursor, bool showing);
// The hover over the selection's frame at `at`; with a tool chosen, the inside of a finished selection is for
// drawing, up to its edges.
void Hover(OverlaySelection& selection, const OverlayDrawing& drawing, Point at, bool showing);
// What lies under a pointer that did not move changed: hover as if it had just moved there.
void HoverAtPointer(OverlaySelection& selection, const OverlayDrawing& drawing, const FrozenDesktop& frozen,
                    bool showing);
// The aiming aids keep clear of the panels as they now show.
void KeepAidsClear(HWND overlay, AimingAids& aids, const ConfirmPanel* panel, const OverlayDrawing& drawing);
// The confirm panel by the selection's anchor, sized for its monitor's DPI, and the tool bar beside it.
void ShowPanels(ConfirmPanel& panel, OverlayDrawing& drawing, const FrozenDesktop& frozen,
                const OverlaySelection& selection);
void HidePanels(ConfirmPanel* panel, OverlayDrawing& drawing);
// The pointer's position in a mouse message, kept on the window.
Point ClampToWindow(LPARAM lParam, const FrozenDesktop& frozen);
std::optional<NudgeDirection> DirectionOfKey(WPARAM key);
} // namespace overlay_window
