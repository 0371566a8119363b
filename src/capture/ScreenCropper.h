#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/SelectionGeometry.h"
#include "platform/Bitmap.h"
#include "platform/Unique.h"
#include "platform/Window.h"

class ConfirmPanel;

// Watches a capture's stages on the GUI thread; benchmarks time them.
struct CaptureObserver {
    virtual ~CaptureObserver() = default;
    virtual void DesktopFrozen() {}
    virtual void OverlayPainted() {}
};

// Copies a rectangle of the virtual screen, as the user sees it, into a new bitmap; empty when memory is short.
Bitmap CopyScreenRect(const RECT& area);

// The region selection overlay: freezes the whole desktop (every monitor) in a darkened stay-on-top window, lets
// the user draw, re-draw and adjust a rectangle and confirm it, and stores what was confirmed. Also grabs the
// foreground window without any overlay. One object lives as long as the main window.
class TScreenCroper : public Window {
public:
    // Called when the chosen folder is missing; the main window switches the destination to the desktop.
    using SaveFolderMissing = std::function<void(TScreenCroper&)>;

    explicit TScreenCroper(SaveFolderMissing onSaveFolderMissing);
    ~TScreenCroper() override;

    void UpdateResizeNeeded(bool value) { resizeNeeded = value; }
    void UpdateSaveLocation(int value) { saveLocation = value; }
    void UpdateSaveExtension(int value) { saveExtension = value; }
    void UpdateCameraSound(bool value) { cameraSound = value; }
    void UpdateUserDirectory(const std::wstring& value) { userDirectory = value; }
    void UpdateJpegQuality(int value) { jpegQuality = value; }
    void UpdatePngCompression(int value) { pngCompression = value; }

    // Freezes the desktop, lets the user choose (unless instant) and stores the result. Returns the saved file, or
    // empty when nothing was saved to a file. A call while a capture runs ends that capture, which then stores the
    // whole frozen desktop.
    std::wstring CaptureRegion(bool instant);
    std::wstring CaptureActiveWindow(bool withFrame);
    // Closes a running overlay without storing anything; no effect while it is hidden.
    void CancelCapture();
    void ResetOverlay();
    bool IsShowing() const { return showing; }

    // Storing, shared by both captures.
    std::wstring SaveSelection();
    std::wstring SavePictureToFile(const Bitmap& picture);
    std::wstring GetSaveFolder() const;
    bool CopyBitmapToClipboard(const Bitmap& bitmap);
    std::wstring MakeTimeStamp() const;

    void SetObserver(CaptureObserver* observer) { captureObserver = observer; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnShow();
    void RunModal();
    void CloseOverlay();
    void OnPaint();
    void screenImageMouseDown(int x, int y);
    void screenImageMouseMove(int x, int y);
    void screenImageMouseUp(int x, int y);
    void DrawSelection(const Selection& drawn);
    void ShowConfirmPanel(int x, int y);
    void HideConfirmPanel();
    void confirmButtonClick();
    void cancelButtonClick();
    void SetOverlayCursor(OverlayCursor cursor);
    void PlayShutterSound() const;
    bool FreezeDesktop();
    void ReleaseFrames();
    POINT ClampToWindow(LPARAM lParam) const;

    bool resizeNeeded = true;
    int saveLocation = 0;
    int saveExtension = 0;
    bool cameraSound = true;
    std::wstring desktopPath;
    std::wstring tempFolder;
    std::wstring userDirectory;
    int jpegQuality = 95;
    int pngCompression = 7;
    bool cancelled = false;
    bool buttonDown = false;
    Selection selection;
    bool overHandle = false;
    bool resizing = false;
    int handleCode = 0;
    SaveFolderMissing captureCallback;
    int darkeningAlpha = 89; // from the "blackPNG10px" tile

    RECT desktop{};                // the virtual screen the window covers
    FrameBounds cropRegionImage{}; // the selection with its frame, in overlay coordinates
    bool cropRegionVisible = false;
    Bitmap screenImage;      // the frozen desktop, 1:1
    Bitmap whiteScreenImage; // its darkened copy, what the user sees
    // Both frames stay selected into memory DCs while the overlay shows, so a paint only copies pixels.
    std::optional<BitmapDc> screenImageDc;
    std::optional<BitmapDc> whiteScreenImageDc;
    HCURSOR cursor = nullptr;
    bool showing = false;
    bool closeRequested = false;
    std::unique_ptr<ConfirmPanel> confirmPannel;
    CaptureObserver* captureObserver = nullptr;
    bool overlayPainted = false;
};
