#include "capture/ScreenCropper.h"

#include <windowsx.h>
#include <algorithm>
#include <dwmapi.h>
#include <shellscalingapi.h>
#include <shlobj.h>

#include "base/Texts.h"
#include "capture/ConfirmPanel.h"
#include "capture/AimingAids.h"
#include "capture/FrozenDesktop.h"
#include "capture/VisibleWindows.h"
#include "capture/DrawingToolBar.h"
#include "platform/Foreground.h"
#include "platform/Functions.h"
#include "platform/ModalLoop.h"
#include "platform/Resources.h"

namespace {
// Where the selection image rests while no selection exists: 10 pixels below the window, out of reach of the
// hover test.
constexpr int kHiddenGap = 10;

int WidthOf(const RECT& r) {
    return r.right - r.left;
}
int HeightOf(const RECT& r) {
    return r.bottom - r.top;
}

RECT ToRect(const FrameBounds& frame) {
    return RECT{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

void InvalidateFrame(HWND window, const FrameBounds& box) {
    RECT r = ToRect(box);
    InvalidateRect(window, &r, FALSE);
}

void Invalidate(HWND window, const std::vector<FrameBounds>& boxes) {
    for (const FrameBounds& box : boxes)
        InvalidateFrame(window, box);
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

} // namespace

TScreenCroper::TScreenCroper(const std::wstring& dataFolder)
    : folders{dataFolder, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)} {

    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_CROSS);
    if (!Create(L"TScreenCroper", ProductNameString, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                nullptr, options))
        return;
    confirmPannel = std::make_unique<ConfirmPanel>(
        Handle(), [this] { confirmButtonClick(); }, [this] { cancelButtonClick(); });
    toolBar = std::make_unique<DrawingToolBar>(
        Handle(), [this](DrawingTool tool) { ChooseTool(tool); }, [this] { CycleColour(); });
    ResetOverlay();
}

TScreenCroper::~TScreenCroper() {
    toolBar.reset();
    confirmPannel.reset();
    Destroy();
}

void TScreenCroper::ResetOverlay() {
    selection.height = 0;
    selection.width = 0;
    SetOverlayCursor(OverlayCursor::Cross);
    frozen.MeasureScreen();
    if (Handle())
        SetWindowPos(Handle(), nullptr, frozen.Area().left, frozen.Area().top, frozen.Width(), frozen.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    cropRegionImage.top = frozen.Height();
    cropRegionImage.width = frozen.Width();
    cropRegionImage.height = frozen.Height();
    if (Handle())
        InvalidateRect(Handle(), nullptr, FALSE);
    HideConfirmPanel();
}

CaptureResult TScreenCroper::CaptureRegion(const CaptureSettings& settings, bool instant) {
    cancelled = false;
    ResetOverlay();
    if (showing) {
        // A second request while the overlay shows: the running capture stores the whole frozen desktop.
        HideConfirmPanel();
        CloseOverlay();
        return {};
    }
    const bool frozenNow = frozen.Freeze();
    if (captureObserver)
        captureObserver->DesktopFrozen();
    // Right after the copy, for Ctrl to pick from: the windows as the frozen picture shows them.
    frozen.Survey(Handle());
    if (!frozenNow)
        return {};
    resizeNeeded = settings.resizeNeeded;
    aimingAids = settings.aimingAids;
    ResetDrawing();
    if (settings.cameraSound)
        PlayShutterSound();
    if (instant) {
        ResetOverlay();
    } else {
        OnShow();
        RunModal();
    }
    CaptureResult result;
    if (!cancelled) {
        FinishDrawing();
        result = SaveSelection(frozen.Picture(), frozen.PictureDc(), selection, drawing.Shapes(), settings, folders,
                               storing);
    }
    ResetDrawing();
    frozen.Release();
    return result;
}

void TScreenCroper::OnShow() {
    cropRegionImage.top = frozen.Height() + kHiddenGap;
    frozen.Darken();
}

void TScreenCroper::RunModal() {
    showing = true;
    overlayPainted = false;
    closeRequested = false;
    buttonDown = resizing = overHandle = false;
    snapClick = false;
    snap.Reset();
    POINT pointer{};
    GetCursorPos(&pointer);
    aids.Begin(Handle(), aimingAids, pointer);
    SetWindowPos(Handle(), HWND_TOPMOST, frozen.Area().left, frozen.Area().top, frozen.Width(), frozen.Height(),
                 SWP_SHOWWINDOW);
    BringToForeground(Handle());
    SetFocus(Handle());
    UpdateWindow(Handle());

    // The program ending stores nothing.
    if (RunModalLoop([this] { return closeRequested; }, confirmPannel ? confirmPannel->Handle() : nullptr,
                     [this](const MSG& message) { return PreviewOverlayKey(message); }) == ModalEnd::Quit)
        cancelled = true;
    if (GetCapture() == Handle())
        ReleaseCapture();
    ShowWindow(Handle(), SW_HIDE);
    showing = false;
    aids.End();
    buttonDown = resizing = false;
}

void TScreenCroper::CloseOverlay() {
    if (!showing)
        return;
    closeRequested = true;
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TScreenCroper::CancelCapture() {
    cancelled = true;
    HideConfirmPanel();
    ResetOverlay();
    CloseOverlay();
}

void TScreenCroper::confirmButtonClick() {
    cancelled = false;
    CloseOverlay();
    HideConfirmPanel();
}

void TScreenCroper::cancelButtonClick() {
    cancelled = true;
    CloseOverlay();
    HideConfirmPanel();
}

void TScreenCroper::HideConfirmPanel() {
    if (confirmPannel)
        confirmPannel->Hide();
    if (toolBar)
        toolBar->Hide();
}

void TScreenCroper::ShowConfirmPanel(int x, int y) {
    const UINT dpi = frozen.DpiAt(Point{x, y});
    const SIZE size = ConfirmPanel::SizeForDpi(dpi);
    panelAnchor = Point{x, y};
    const Point at = PlaceConfirmPanel(x, y, size.cx, size.cy, frozen.Width(), frozen.Height());
    confirmPannel->ShowAt(POINT{at.x, at.y}, dpi);
    ShowToolBar(POINT{at.x, at.y}, size, dpi);
}

void TScreenCroper::SetOverlayCursor(OverlayCursor kind) {
    cursor = CursorOf(kind);
    if (showing)
        SetCursor(cursor);
}

POINT TScreenCroper::ClampToWindow(LPARAM lParam) const {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    point.x = point.x < 0 ? 0 : (point.x > frozen.Width() ? frozen.Width() : point.x);
    point.y = point.y < 0 ? 0 : (point.y > frozen.Height() ? frozen.Height() : point.y);
    return point;
}

void TScreenCroper::screenImageMouseDown(int x, int y) {
    if (resizeNeeded && confirmPannel->IsVisible())
        HideConfirmPanel();
    if (resizeNeeded && overHandle) {
        overHandle = false;
        resizing = true;
    } else {
        selection.left = x; // the anchor while drawing
        selection.top = y;
        RECT old = ToRect(cropRegionImage);
        InvalidateRect(Handle(), &old, FALSE);
        cropRegionImage = FrameBounds{x - 1, y - 1, 0, 0};
        Invalidate(Handle(), aids.FollowSelection(cropRegionImage));
    }
    buttonDown = true;
    lastDragPoint = Point{x, y};
    SetCapture(Handle());
}

void TScreenCroper::screenImageMouseMove(int x, int y) {
    if (!buttonDown) {
        HoverResult hover = HoverTest(cropRegionImage, x, y, handleCode);
        overHandle = hover.overHandle;
        handleCode = hover.handleCode;
        // With a tool chosen, the inside of the selection is for drawing, up to its edges.
        if (ToolAimsAt(x, y)) {
            overHandle = false;
            hover.cursor = OverlayCursor::Cross;
        }
        SetOverlayCursor(hover.cursor);
    } else if (!snapClick) {
        FollowPointer(x, y);
    }
}

void TScreenCroper::FollowPointer(int x, int y) {
    lastDragPoint = Point{x, y};
    if (resizing)
        DrawSelection(ResizeSelection(selection, handleCode, x, y));
    else
        DrawSelection(DrawnSelection(selection.left, selection.top, x, y));
}

void TScreenCroper::screenImageMouseUp(int x, int y) {
    // The release point ends the drag even when the last move before it was not handled (a move coalesced, or
    // reported late by a busy system); a release where the last move was changes nothing.
    if (!snapClick && !(lastDragPoint == Point{x, y}))
        FollowPointer(x, y);
    snapClick = false;
    buttonDown = false;
    resizing = false;
    if (GetCapture() == Handle())
        ReleaseCapture();
    selection = SelectionOfFrame(cropRegionImage);
    if (!resizeNeeded) {
        CloseOverlay();
        return;
    }
    ShowConfirmPanel(x, y);
}

void TScreenCroper::DrawSelection(const Selection& drawn) {
    RECT old = ToRect(cropRegionImage);
    cropRegionImage = FramedBounds(drawn);
    RECT now = ToRect(cropRegionImage);
    // Only the old and the new selection are repainted; the darkened copy is never rebuilt while the overlay shows.
    InvalidateRect(Handle(), &old, FALSE);
    InvalidateRect(Handle(), &now, FALSE);
    Invalidate(Handle(), aids.FollowSelection(cropRegionImage));
}

bool TScreenCroper::PreviewOverlayKey(const MSG& message) {
    if (!(message.hwnd == Handle() || IsChild(Handle(), message.hwnd)))
        return false;
    if (PreviewDrawingKey(message))
        return true;
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam == VK_CONTROL) {
        UpdateSnapHighlightAtCursor(message.message == WM_KEYDOWN);
        return false;
    }
    if (message.message != WM_KEYDOWN)
        return false;
    NudgeDirection direction;
    switch (message.wParam) {
    case VK_LEFT:
        direction = NudgeDirection::Left;
        break;
    case VK_RIGHT:
        direction = NudgeDirection::Right;
        break;
    case VK_UP:
        direction = NudgeDirection::Up;
        break;
    case VK_DOWN:
        direction = NudgeDirection::Down;
        break;
    default:
        return false;
    }
    // The key state as of this message, not as of now: a quick Ctrl+Right keeps its Ctrl.
    NudgeSelectionByKey(direction, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
    return true;
}

void TScreenCroper::NudgeSelectionByKey(NudgeDirection direction, bool resize, bool ctrl) {
    // Only a finished selection moves: not while the mouse draws or resizes, nor a click without area.
    if (buttonDown || !showing)
        return;
    const Selection before = selection;
    const Selection after = NudgeSelection(before, direction, resize, NudgeStep(ctrl), frozen.Width(), frozen.Height());
    if (after == before)
        return;
    Invalidate(Handle(), aids.HideMagnifier()); // until the pointer moves again: it would cover what the keys move
    const FrameBounds oldFrame = cropRegionImage;
    selection = after;
    cropRegionImage = FramedBounds(after);
    for (const FrameBounds& area : NudgeRepaintAreas(oldFrame, cropRegionImage)) {
        RECT r = ToRect(area);
        InvalidateRect(Handle(), &r, FALSE);
    }
    Invalidate(Handle(), aids.FollowSelection(cropRegionImage));
    if (confirmPannel && confirmPannel->IsVisible()) {
        Point anchor = FollowNudge(panelAnchor, before, after);
        anchor.x = std::max(0, std::min(anchor.x, static_cast<int>(frozen.Width())));
        anchor.y = std::max(0, std::min(anchor.y, static_cast<int>(frozen.Height())));
        ShowConfirmPanel(anchor.x, anchor.y);
    }
    // The handles moved under a pointer that did not: hover as if it had just moved there.
    POINT cursorAt{};
    if (GetCursorPos(&cursorAt))
        screenImageMouseMove(cursorAt.x - frozen.Area().left, cursorAt.y - frozen.Area().top);
}

void TScreenCroper::OnPaint() {
    {
        ScopedPaint paint(Handle());
        HDC dc = paint.Dc();
        const RECT& area = paint.Area();
        if (frozen.DarkDc())
            BitBlt(dc, area.left, area.top, WidthOf(area), HeightOf(area), frozen.DarkDc(), area.left, area.top,
                   SRCCOPY);
        if (snap.Highlighted() && frozen.PictureDc())
            PaintSnapHighlight(dc, *snap.Highlighted(), area, frozen.PictureDc(), aids.MagnifierDpi());
        RECT frame = ToRect(cropRegionImage);
        RECT visible{};
        if (frozen.PictureDc() && cropRegionImage.width >= 2 && cropRegionImage.height >= 2 &&
            IntersectRect(&visible, &frame, &area)) {
            FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            if (!PaintDrawingInside(dc, frame))
                BitBlt(dc, frame.left + 1, frame.top + 1, cropRegionImage.width - 2, cropRegionImage.height - 2,
                       frozen.PictureDc(), frame.left + 1, frame.top + 1, SRCCOPY);
        }
        aids.Paint(dc, area, cropRegionImage);
    } // the observer hears of the paint once it has ended
    if (!overlayPainted && showing) {
        overlayPainted = true;
        if (captureObserver)
            captureObserver->OverlayPainted();
    }
}

void TScreenCroper::PlayShutterSound() const {
    PlaySoundResource(L"ResourceCameraShot");
}

CaptureResult TScreenCroper::CaptureActiveWindow(const CaptureSettings& settings, bool withFrame) {
    HWND foreground = GetForegroundWindow();
    if (!foreground)
        return {};
    WINDOWINFO info{};
    info.cbSize = sizeof info;
    if (!GetWindowInfo(foreground, &info))
        return {};
    RECT region = info.rcClient;
    if (withFrame) {
        // Windows 10 and 11 draw invisible resize borders: the frame the user sees is what the window manager
        // reports. Elsewhere the window rectangle, without the frame parts a maximised window pushes off its monitor.
        RECT visible{};
        if (SUCCEEDED(DwmGetWindowAttribute(foreground, DWMWA_EXTENDED_FRAME_BOUNDS, &visible, sizeof visible)) &&
            WidthOf(visible) > 0 && HeightOf(visible) > 0) {
            region = visible;
        } else {
            region = info.rcWindow;
            if ((info.dwStyle & WS_MAXIMIZE) && (info.dwStyle & WS_BORDER))
                InflateRect(&region, -static_cast<int>(info.cxWindowBorders), -static_cast<int>(info.cyWindowBorders));
        }
    }
    if (WidthOf(region) <= 0 || HeightOf(region) <= 0)
        return {};
    if (settings.cameraSound)
        PlayShutterSound();
    Bitmap picture = CopyScreenRect(region);
    if (!picture)
        return {};
    return StorePicture(picture, settings, folders, storing);
}

CaptureResult TScreenCroper::SavePictureToFile(const Bitmap& picture, const CaptureSettings& settings) {
    return ::SavePictureToFile(picture, settings, folders, storing);
}

std::wstring TScreenCroper::GetSaveFolder(const CaptureSettings& settings) const {
    return ::GetSaveFolder(settings, folders);
}

LRESULT TScreenCroper::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        POINT p = ClampToWindow(lParam);
        if (DrawingMouseDown(p.x, p.y))
            return 0;
        if (!((wParam & MK_CONTROL) && SnapToWindow(p.x, p.y)))
            screenImageMouseDown(p.x, p.y);
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT p = ClampToWindow(lParam);
        if (drawingDrag) {
            DrawingMouseMove(p.x, p.y);
            Invalidate(Handle(), aids.FollowPointer(Point{p.x, p.y}));
            return 0;
        }
        screenImageMouseMove(p.x, p.y);
        Invalidate(Handle(), aids.FollowPointer(Point{p.x, p.y}));
        UpdateSnapHighlight((wParam & MK_CONTROL) != 0, p.x, p.y);
        return 0;
    }
    case WM_MOUSELEAVE:
        Invalidate(Handle(), aids.HideMagnifier());
        return 0;
    case WM_LBUTTONUP: {
        if (drawingDrag) {
            POINT p = ClampToWindow(lParam);
            DrawingMouseUp(p.x, p.y);
            return 0;
        }
        if (!buttonDown)
            return 0;
        POINT p = ClampToWindow(lParam);
        screenImageMouseUp(p.x, p.y);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a drag: end the drag where it stands.
        if (drawingDrag && reinterpret_cast<HWND>(lParam) != Handle())
            CommitShape();
        if (buttonDown && reinterpret_cast<HWND>(lParam) != Handle()) {
            snapClick = false;
            buttonDown = false;
            resizing = false;
            selection = SelectionOfFrame(cropRegionImage);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == Handle()) {
            SetCursor(cursor);
            return TRUE;
        }
        return Window::HandleMessage(message, wParam, lParam);
    case WM_KEYDOWN:
        // The modal loop hands the arrows over first; a key sent straight to the window takes the same way.
        if (PreviewOverlayKey(MSG{Handle(), message, wParam, lParam, 0, {}}))
            return 0;
        if (wParam == VK_ESCAPE) {
            CancelCapture();
            return 0;
        }
        return Window::HandleMessage(message, wParam, lParam);
    case WM_CLOSE:
        CancelCapture();
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}

void TScreenCroper::UpdateSnapHighlight(bool ctrl, int x, int y) {
    for (const FrameBounds& area :
         snap.Follow(ctrl && showing && !buttonDown, Point{x, y}, frozen.Windows(), frozen.Width(), frozen.Height()))
        InvalidateFrame(Handle(), area);
}

void TScreenCroper::UpdateSnapHighlightAtCursor(bool ctrl) {
    POINT cursorAt{};
    if (GetCursorPos(&cursorAt))
        UpdateSnapHighlight(ctrl, cursorAt.x - frozen.Area().left, cursorAt.y - frozen.Area().top);
}

bool TScreenCroper::SnapToWindow(int x, int y) {
    const WindowSnap::Snapped snapped = snap.Click(Point{x, y}, frozen.Windows(), frozen.Width(), frozen.Height());
    const std::optional<Selection>& window = snapped.window;
    if (!window)
        return false;
    if (resizeNeeded && confirmPannel->IsVisible())
        HideConfirmPanel();
    for (const FrameBounds& area : snapped.repaint)
        InvalidateFrame(Handle(), area);
    overHandle = false;
    resizing = false;
    selection = *window;
    DrawSelection(*window);
    buttonDown = true;
    snapClick = true;
    lastDragPoint = Point{x, y};
    SetCapture(Handle());
    return true;
}
