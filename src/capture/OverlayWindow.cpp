#include "capture/OverlayWindow.h"

#include <windowsx.h>

#include "capture/ConfirmPanel.h"
#include "capture/SelectionGeometry.h"

namespace overlay_window {

RECT ToRect(const FrameBounds& frame) {
    return RECT{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

void Invalidate(HWND window, const std::vector<FrameBounds>& areas) {
    for (const FrameBounds& area : areas) {
        RECT r = ToRect(area);
        InvalidateRect(window, &r, FALSE);
    }
}

void Invalidate(HWND window, const std::vector<PixelRect>& areas) {
    for (const PixelRect& area : areas) {
        if (area.Empty())
            continue;
        RECT r{area.left, area.top, area.right, area.bottom};
        InvalidateRect(window, &r, FALSE);
    }
}

// The frame's light line lies around its dark one.
FrameBounds WithLightLine(const FrameBounds& frame) {
    return FrameBounds{frame.left - 1, frame.top - 1, frame.width + 2, frame.height + 2};
}

// The selection's thin frame in two tones, a dark line around the selection and a light one around that, so that it
// shows on dark and on light content alike.
void PaintFrame(HDC dc, const RECT& frame) {
    RECT light = frame;
    InflateRect(&light, 1, 1);
    FrameRect(dc, &light, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The frame moved: it is repainted where it was and is, and the size label follows it. Nothing when it stayed.
void Redraw(HWND window, AimingAids& aids, const std::vector<FrameBounds>& changed, const FrameBounds& frame) {
    if (changed.empty())
        return;
    std::vector<FrameBounds> withLightLine;
    for (const FrameBounds& area : changed)
        withLightLine.push_back(WithLightLine(area));
    Invalidate(window, withLightLine);
    Invalidate(window, aids.FollowSelection(frame));
}

HCURSOR CursorOf(OverlayCursor cursor) {
    switch (cursor) {
    case OverlayCursor::SizeNWSE:
        return LoadCursorW(nullptr, IDC_SIZENWSE);
    case OverlayCursor::SizeNESW:
        return LoadCursorW(nullptr, IDC_SIZENESW);
    case OverlayCursor::SizeWE:
        return LoadCursorW(nullptr, IDC_SIZEWE);
    case OverlayCursor::SizeNS:
        return LoadCursorW(nullptr, IDC_SIZENS);
    case OverlayCursor::Cross:
    default:
        return LoadCursorW(nullptr, IDC_CROSS);
    }
}

void ShowOverlayCursor(OverlayCursor cursor, bool showing) {
    if (showing)
        SetCursor(CursorOf(cursor));
}

// The hover over the selection's frame at `at`; with a tool chosen, the inside of a finished selection is for
// drawing, up to its edges.
void Hover(OverlaySelection& selection, const OverlayDrawing& drawing, Point at, bool showing) {
    const bool toolAims = drawing.AimsAt(at, selection.Current(), showing && selection.Finished());
    ShowOverlayCursor(selection.Hover(at, toolAims), showing);
}

// What lies under a pointer that did not move changed (the keys moved the handles, a tool was chosen): hover as if
// it had just moved there.
void HoverAtPointer(OverlaySelection& selection, const OverlayDrawing& drawing, const FrozenDesktop& frozen,
                    bool showing) {
    POINT cursorAt{};
    if (GetCursorPos(&cursorAt))
        Hover(selection, drawing, frozen.ToOverlay(cursorAt), showing);
}

// A child window's box on the overlay; none while it is hidden.
std::optional<FrameBounds> ShownBox(HWND overlay, HWND child) {
    RECT r{};
    if (!child || !IsWindowVisible(child) || !GetWindowRect(child, &r))
        return std::nullopt;
    MapWindowPoints(nullptr, overlay, reinterpret_cast<POINT*>(&r), 2);
    return FrameBounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The aiming aids keep clear of the panels as they now show.
void KeepAidsClear(HWND overlay, AimingAids& aids, const ConfirmPanel* panel, const OverlayDrawing& drawing) {
    std::vector<FrameBounds> covers;
    for (HWND child : {panel ? panel->Handle() : nullptr, drawing.ToolBarWindow()})
        if (const std::optional<FrameBounds> box = ShownBox(overlay, child))
            covers.push_back(*box);
    Invalidate(overlay, aids.KeepClearOf(std::move(covers)));
}

// The confirm panel by the selection's anchor, sized for its monitor's DPI, and the tool bar beside it.
void ShowPanels(ConfirmPanel& panel, OverlayDrawing& drawing, const FrozenDesktop& frozen,
                const OverlaySelection& selection) {
    const Point anchor = selection.PanelAnchor();
    const UINT dpi = frozen.DpiAt(anchor);
    const SIZE size = ConfirmPanel::SizeForDpi(dpi);
    const Point at = PlaceConfirmPanel(anchor.x, anchor.y, size.cx, size.cy, frozen.Width(), frozen.Height());
    panel.ShowAt(POINT{at.x, at.y}, dpi);
    drawing.ShowToolBar(POINT{at.x, at.y}, size, dpi, selection.Current(), at.x + size.cx <= anchor.x);
}

void HidePanels(ConfirmPanel* panel, OverlayDrawing& drawing) {
    if (panel)
        panel->Hide();
    drawing.HideToolBar();
}

// The pointer's position in a mouse message, kept on the window.
Point ClampToWindow(LPARAM lParam, const FrozenDesktop& frozen) {
    Point point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    point.x = point.x < 0 ? 0 : (point.x > frozen.Width() ? frozen.Width() : point.x);
    point.y = point.y < 0 ? 0 : (point.y > frozen.Height() ? frozen.Height() : point.y);
    return point;
}

std::optional<NudgeDirection> DirectionOfKey(WPARAM key) {
    switch (key) {
    case VK_LEFT:
        return NudgeDirection::Left;
    case VK_RIGHT:
        return NudgeDirection::Right;
    case VK_UP:
        return NudgeDirection::Up;
    case VK_DOWN:
        return NudgeDirection::Down;
    default:
        return std::nullopt;
    }
}

} // namespace overlay_window
