#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "capture/AimingAids.h"
#include "capture/CaptureSettings.h"
#include "capture/FrozenDesktop.h"
#include "capture/OverlayDrawing.h"
#include "capture/OverlaySelection.h"
#include "capture/PictureStoring.h"
#include "capture/WindowSnap.h"
#include "platform/Bitmap.h"
#include "platform/Window.h"

class ConfirmPanel;

// Watches a capture's stages on the GUI thread; benchmarks time them.
struct CaptureObserver {
    virtual ~CaptureObserver() = default;
    virtual void DesktopFrozen() {}
    virtual void OverlayPainted() {}
};

// The region selection overlay: freezes the whole desktop (every monitor) in a darkened stay-on-top window, lets
// the user draw, re-draw and adjust a rectangle and confirm it, and stores what was confirmed. Also grabs the
// foreground window without any overlay. One object lives as long as the main window. Each capture is handed the
// settings it stores with and returns what it stored.
//
// The window coordinates its parts, which own their state and answer with values: the frozen desktop, the
// selection, the window Ctrl picks, the aiming aids, the drawing and the storing functions.
class TScreenCroper : public Window {
public:
    // Pictures for the upload are written into `dataFolder` (the program's outbox, which is their journal).
    explicit TScreenCroper(const std::wstring& dataFolder);
    ~TScreenCroper() override;

    // Freezes the desktop, lets the user choose (unless instant) and stores the result. A call while a capture runs
    // ends that capture, which then stores the whole frozen desktop, and itself stores nothing.
    CaptureResult CaptureRegion(const CaptureSettings& settings, bool instant);
    CaptureResult CaptureActiveWindow(const CaptureSettings& settings, bool withFrame);
    // Closes a running overlay without storing anything; no effect while it is hidden.
    void CancelCapture();
    // The cancel key: puts a chosen drawing tool down first, and only then cancels.
    void CancelCaptureByKey();
    bool IsShowing() const { return showing; }
    // A picture is being encoded and written; the program's messages are handled meanwhile.
    bool IsStoring() const { return storing; }
    // Into the destination's folder, or the desktop's when that folder is missing.
    CaptureResult SavePictureToFile(const Bitmap& picture, const CaptureSettings& settings);
    // To the destination, as a capture stores its picture.
    CaptureResult StorePicture(const Bitmap& picture, const CaptureSettings& settings);
    // The destination's folder with a trailing "\"; empty for the clipboard.
    std::wstring GetSaveFolder(const CaptureSettings& settings) const;

    void SetObserver(CaptureObserver* observer) { captureObserver = observer; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ResetOverlay();
    void RunModal();
    void CloseOverlay();
    // Keys the overlay takes before the confirm panel's dialog navigation does (the drawing's, Ctrl, the arrows).
    bool PreviewOverlayKey(const MSG& message);
    void OnPaint();
    void screenImageMouseDown(Point at, bool ctrl);
    void screenImageMouseMove(Point at, bool ctrl);
    void OnMouseLeave();
    void screenImageMouseUp(Point at);
    void OnCaptureChanged(HWND gainer);
    bool OnSetCursor(WPARAM wParam, LPARAM lParam);
    bool OnKeyDown(WPARAM wParam, LPARAM lParam);
    // S or the tool bar's scroll button: the overlay closes and asks for a scrolling capture of the selection.
    void RequestScrollingCapture();
    void OnCommand(int command);
    // F or the tool bar's pin: the overlay closes without storing, and the capture hands the selection back to be
    // pinned. False without a finished selection.
    bool PinSelection();
    CaptureResult PinnedSelection();
    // Does what the drawing's verdict asks; true when the event was the drawing's.
    bool Act(const DrawingVerdict& verdict);
    // O or its button: the overlay closes and hands the selection over for its text; false when it cannot now.
    bool AskForText();

    // The running capture's settings, which the handlers follow.
    bool resizeNeeded = true;
    bool aimingAids = true;
    bool readingText = false;
    bool textAsked = false;
    PictureFolders folders;
    bool cancelled = false;
    bool pinRequested = false;
    bool scrollRequested = false;
    bool showing = false;
    bool storing = false;
    bool closeRequested = false;
    bool overlayPainted = false;
    CaptureObserver* captureObserver = nullptr;

    FrozenDesktop frozen;
    OverlaySelection selection;
    WindowSnap snap;
    AimingAids aids{frozen};
    OverlayDrawing drawing{frozen};
    std::unique_ptr<ConfirmPanel> confirmPannel;
};
