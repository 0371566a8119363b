#include "capture/ScreenCropper.h"

#include <windowsx.h>
#include <dwmapi.h>
#include <shlobj.h>

#include <optional>

#include "base/Texts.h"
#include "capture/ConfirmPanel.h"
#include "capture/DrawingToolBar.h"
#include "capture/OverlayWindow.h"
#include "capture/TextFromScreen.h"
#include "capture/VisibleWindows.h"
#include "platform/Foreground.h"
#include "platform/Functions.h"
#include "platform/ModalLoop.h"
#include "platform/Resources.h"

namespace {
int WidthOf(const RECT& r) {
    return r.right - r.left;
}
int HeightOf(const RECT& r) {
    return r.bottom - r.top;
}

void PlayShutterSound() {
    PlaySoundResource(L"ResourceCameraShot");
}
} // namespace

using namespace overlay_window;

TScreenCroper::TScreenCroper(const std::wstring& dataFolder)
    : folders{dataFolder, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)} {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_CROSS);
    if (!Create(L"TScreenCroper", ProductNameString, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                nullptr, options))
        return;
    confirmPannel = std::make_unique<ConfirmPanel>(Handle());
    drawing.MakeToolBar(Handle());
    ResetOverlay();
}

TScreenCroper::~TScreenCroper() {
    Destroy();
}

void TScreenCroper::ResetOverlay() {
    frozen.MeasureScreen();
    selection.Reset(frozen.Width(), frozen.Height());
    ShowOverlayCursor(selection.Cursor(), showing);
    if (Handle()) {
        const RECT& desktop = frozen.Area();
        SetWindowPos(Handle(), nullptr, desktop.left, desktop.top, WidthOf(desktop), HeightOf(desktop),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    HidePanels(confirmPannel.get(), drawing);
}

CaptureResult TScreenCroper::CaptureRegion(const CaptureSettings& settings, bool instant) {
    cancelled = false;
    pinRequested = false;
    textAsked = false;
    scrollRequested = false;
    ResetOverlay();
    if (showing) {
        // A second request while the overlay shows: the running capture stores the whole frozen desktop.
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
    readingText = settings.readingText;
    drawing.Reset();
    if (settings.cameraSound)
        PlayShutterSound();
    if (instant) {
        ResetOverlay();
    } else {
        selection.RestBelow(frozen.Height());
        frozen.Darken();
        RunModal();
    }
    CaptureResult result;
    if (!cancelled && textAsked) {
        result.textPicture = SelectionForReading(frozen.Picture().View(), selection.Current());
    } else if (!cancelled && scrollRequested) {
        const Selection& chosen = selection.Current();
        const RECT& desktop = frozen.Area();
        result.kind = CaptureKind::ScrollingCapture;
        result.area = ScreenArea{desktop.left + chosen.left, desktop.top + chosen.top,
                                 desktop.left + chosen.left + chosen.width, desktop.top + chosen.top + chosen.height};
    } else if (!cancelled) {
        Act(drawing.Finish());
        if (pinRequested)
            result = PinnedSelection();
        else
            result = SaveSelection(frozen.Picture(), frozen.PictureDc(), selection.Current(), drawing.Shapes(),
                                   settings, folders, storing);
    }
    drawing.Reset();
    frozen.Release();
    return result;
}

void TScreenCroper::RunModal() {
    showing = true;
    overlayPainted = false;
    closeRequested = false;
    selection.Rest();
    snap.Reset();
    POINT pointer{};
    GetCursorPos(&pointer);
    aids.Begin(Handle(), aimingAids, pointer);
    const RECT& desktop = frozen.Area();
    SetWindowPos(Handle(), HWND_TOPMOST, desktop.left, desktop.top, WidthOf(desktop), HeightOf(desktop),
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
    selection.Rest();
}

void TScreenCroper::CloseOverlay() {
    if (!showing)
        return;
    closeRequested = true;
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TScreenCroper::CancelCapture() {
    cancelled = true;
    ResetOverlay(); // hides the confirm panel too
    CloseOverlay();
}

void TScreenCroper::CancelCaptureByKey() {
    if (showing && Act(drawing.PutToolDown()))
        return;
    CancelCapture();
}

bool TScreenCroper::Act(const DrawingVerdict& verdict) {
    Invalidate(Handle(), verdict.repaint);
    if (verdict.mouse == DrawingVerdict::Mouse::Capture)
        SetCapture(Handle());
    else if (verdict.mouse == DrawingVerdict::Mouse::Release && GetCapture() == Handle())
        ReleaseCapture();
    if (verdict.hoverAgain && !selection.ButtonDown())
        HoverAtPointer(selection, drawing, frozen, showing);
    return verdict.mine;
}

bool TScreenCroper::AskForText() {
    if (!showing || !selection.Finished() || readingText)
        return false;
    textAsked = true;
    CloseOverlay();
    HidePanels(confirmPannel.get(), drawing);
    return true;
}

void TScreenCroper::RequestScrollingCapture() {
    if (!showing || !selection.Finished())
        return;
    scrollRequested = true;
    cancelled = false;
    CloseOverlay();
    HidePanels(confirmPannel.get(), drawing);
}

void TScreenCroper::OnCommand(int command) {
    if (command == kPinSelectionCommand) {
        PinSelection();
        return;
    }
    if (command == kReadTextCommand) {
        AskForText();
        return;
    }
    if (command == kScrollCaptureCommand) {
        RequestScrollingCapture();
        return;
    }
    if (command != IDOK && command != IDCANCEL) {
        Act(drawing.OnToolBarCommand(command));
        return;
    }
    // The confirm panel's "ОК" (or Enter) and "Отмена" (or Esc).
    cancelled = command == IDCANCEL;
    CloseOverlay();
    HidePanels(confirmPannel.get(), drawing);
    KeepAidsClear(Handle(), aids, confirmPannel.get(), drawing);
}

bool TScreenCroper::PinSelection() {
    // Only a finished selection is pinned; a text being typed took the key before it came here.
    if (!showing || !selection.Finished())
        return false;
    pinRequested = true;
    CloseOverlay();
    HidePanels(confirmPannel.get(), drawing);
    return true;
}

CaptureResult TScreenCroper::PinnedSelection() {
    // The pin holds only its part of the desktop; the frozen picture goes when the capture ends.
    CaptureResult result;
    auto picture = std::make_shared<Bitmap>(CutOutSelection(frozen.Picture(), selection.Current(), drawing.Shapes()));
    if (!*picture)
        return result;
    result.pinned = std::move(picture);
    result.pinLeft = frozen.Area().left + selection.Current().left;
    result.pinTop = frozen.Area().top + selection.Current().top;
    return result;
}

void TScreenCroper::screenImageMouseDown(Point at, bool ctrl) {
    if (Act(drawing.OnButtonDown(at, selection.Current(), showing && selection.Finished())))
        return;
    const WindowSnap::Snapped snapped =
        ctrl ? snap.Click(at, frozen.Windows(), frozen.Width(), frozen.Height()) : WindowSnap::Snapped{};
    if (resizeNeeded && confirmPannel->IsVisible()) {
        HidePanels(confirmPannel.get(), drawing);
        KeepAidsClear(Handle(), aids, confirmPannel.get(), drawing);
    }
    Invalidate(Handle(), snapped.repaint);
    Redraw(Handle(), aids, snapped.window ? selection.Snap(*snapped.window, at) : selection.Press(at, resizeNeeded),
           selection.Frame());
    SetCapture(Handle());
}

void TScreenCroper::screenImageMouseMove(Point at, bool ctrl) {
    if (drawing.Dragging()) {
        Act(drawing.OnMouseMove(at, selection.Current()));
        Invalidate(Handle(), aids.Pause()); // they would cover the stroke
        return;
    }
    if (selection.ButtonDown())
        Redraw(Handle(), aids, selection.Drag(at), selection.Frame());
    else
        Hover(selection, drawing, at, showing);
    // A chosen tool aiming inside the selection is about to draw, not to aim.
    const bool toolAims =
        !selection.ButtonDown() && drawing.AimsAt(at, selection.Current(), showing && selection.Finished());
    Invalidate(Handle(), toolAims ? aids.Pause() : aids.FollowPointer(at));
    Invalidate(Handle(), snap.Follow(ctrl && showing && !selection.ButtonDown(), at, frozen.Windows(), frozen.Width(),
                                     frozen.Height()));
}

void TScreenCroper::OnMouseLeave() {
    Invalidate(Handle(), aids.HideMagnifier());
    // A leave can arrive after the pointer is back on the overlay (the system's check saw it for a moment on a panel,
    // or at a position reported late): there it goes on aiming as after a move, with the leave tracked again.
    POINT pointer{};
    if (!GetCursorPos(&pointer) || WindowFromPoint(pointer) != Handle() || !ScreenToClient(Handle(), &pointer))
        return;
    screenImageMouseMove(ClampToWindow(MAKELPARAM(pointer.x, pointer.y), frozen), GetKeyState(VK_CONTROL) < 0);
}

void TScreenCroper::screenImageMouseUp(Point at) {
    if (drawing.Dragging()) {
        Act(drawing.OnButtonUp(at, selection.Current()));
        return;
    }
    if (!selection.ButtonDown())
        return;
    Invalidate(Handle(), aids.Pause()); // until the next aiming move
    Redraw(Handle(), aids, selection.Release(at), selection.Frame());
    if (GetCapture() == Handle())
        ReleaseCapture();
    if (!resizeNeeded) {
        CloseOverlay();
        return;
    }
    ShowPanels(*confirmPannel, drawing, frozen, selection);
    KeepAidsClear(Handle(), aids, confirmPannel.get(), drawing);
}

void TScreenCroper::OnCaptureChanged(HWND gainer) {
    // Another window took the mouse in the middle of a drag: the drag ends where it stands.
    if (gainer == Handle())
        return;
    if (drawing.Dragging())
        Act(drawing.OnCaptureLost(selection.Current()));
    selection.LoseMouse();
}

bool TScreenCroper::OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != Handle())
        return false;
    SetCursor(CursorOf(selection.Cursor()));
    return true;
}

bool TScreenCroper::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    // The modal loop hands the keys over first; a key sent straight to the window takes the same way.
    if (PreviewOverlayKey(MSG{Handle(), WM_KEYDOWN, wParam, lParam, 0, {}}))
        return true;
    if (wParam != VK_ESCAPE)
        return false;
    CancelCapture();
    return true;
}

bool TScreenCroper::PreviewOverlayKey(const MSG& message) {
    if (!(message.hwnd == Handle() || IsChild(Handle(), message.hwnd)))
        return false;
    if (Act(drawing.OnKey(message, selection.Current(), showing && selection.Finished())))
        return true;
    if (message.message == WM_KEYDOWN && message.wParam == 'F' && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0)
        return PinSelection();
    if (message.message == WM_KEYDOWN &&
        IsReadTextKey(static_cast<unsigned>(message.wParam), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0))
        return AskForText();
    // S, not auto-repeated (bit 30: the key was down before), without modifiers.
    if (message.message == WM_KEYDOWN && message.wParam == 'S' && !(message.lParam & (LPARAM{1} << 30)) &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0 && showing &&
        selection.Finished()) {
        RequestScrollingCapture();
        return true;
    }
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam == VK_CONTROL) {
        POINT cursorAt{};
        if (GetCursorPos(&cursorAt))
            Invalidate(Handle(),
                       snap.Follow(message.message == WM_KEYDOWN && showing && !selection.ButtonDown(),
                                   frozen.ToOverlay(cursorAt), frozen.Windows(), frozen.Width(), frozen.Height()));
        return false;
    }
    const std::optional<NudgeDirection> direction =
        message.message == WM_KEYDOWN ? DirectionOfKey(message.wParam) : std::nullopt;
    if (!direction)
        return false;
    // The key state as of this message, not as of now: a quick Ctrl+Right keeps its Ctrl.
    const std::vector<FrameBounds> moved =
        showing ? selection.Nudge(*direction, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, frozen.Width(),
                                  frozen.Height())
                : std::vector<FrameBounds>{};
    if (moved.empty())
        return true;
    Invalidate(Handle(), aids.AimWithKeys());
    Redraw(Handle(), aids, moved, selection.Frame());
    if (confirmPannel && confirmPannel->IsVisible()) {
        ShowPanels(*confirmPannel, drawing, frozen, selection);
        KeepAidsClear(Handle(), aids, confirmPannel.get(), drawing);
    }
    // The handles moved under a pointer that did not.
    HoverAtPointer(selection, drawing, frozen, showing);
    return true;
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
        const FrameBounds& frameBounds = selection.Frame();
        RECT frame = ToRect(frameBounds);
        const RECT outer = ToRect(WithLightLine(frameBounds));
        RECT visible{};
        if (frozen.PictureDc() && frameBounds.width >= 2 && frameBounds.height >= 2 &&
            IntersectRect(&visible, &outer, &area)) {
            PaintFrame(dc, frame);
            if (!drawing.PaintInside(dc, frame, SelectionOfFrame(frameBounds)))
                BitBlt(dc, frame.left + 1, frame.top + 1, frameBounds.width - 2, frameBounds.height - 2,
                       frozen.PictureDc(), frame.left + 1, frame.top + 1, SRCCOPY);
        }
        aids.Paint(dc, area, frameBounds);
    } // the observer hears of the paint once it has ended
    if (!overlayPainted && showing) {
        overlayPainted = true;
        if (captureObserver)
            captureObserver->OverlayPainted();
    }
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
    return ::StorePicture(picture, settings, folders, storing);
}

CaptureResult TScreenCroper::StorePicture(const Bitmap& picture, const CaptureSettings& settings) {
    return ::StorePicture(picture, settings, folders, storing);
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
    case WM_LBUTTONDOWN:
        screenImageMouseDown(ClampToWindow(lParam, frozen), (wParam & MK_CONTROL) != 0);
        return 0;
    case WM_MOUSEMOVE:
        screenImageMouseMove(ClampToWindow(lParam, frozen), (wParam & MK_CONTROL) != 0);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONUP:
        screenImageMouseUp(ClampToWindow(lParam, frozen));
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(wParam, lParam) ? TRUE : Window::HandleMessage(message, wParam, lParam);
    case WM_KEYDOWN:
        return OnKeyDown(wParam, lParam) ? 0 : Window::HandleMessage(message, wParam, lParam);
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        CancelCapture();
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
