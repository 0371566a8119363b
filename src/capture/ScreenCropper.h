#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/AimingAids.h"
#include "capture/CaptureSettings.h"
#include "capture/DrawingHistory.h"
#include "capture/DrawingLayer.h"
#include "capture/DrawingTools.h"
#include "capture/FrozenDesktop.h"
#include "capture/PictureStoring.h"
#include "capture/SelectionGeometry.h"
#include "capture/SelectionNudge.h"
#include "capture/WindowSnap.h"
#include "platform/Bitmap.h"
#include "platform/Unique.h"
#include "platform/Window.h"

class ConfirmPanel;
class DrawingToolBar;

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
class TScreenCroper : public Window {
public:
    // Pictures for the upload are written into `dataFolder`, the program's folder of temporary files.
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
    void ResetOverlay();
    bool IsShowing() const { return showing; }
    // A picture is being encoded and written; the program's messages are handled meanwhile.
    bool IsStoring() const { return storing; }

    // Into the destination's folder, or the desktop's when that folder is missing.
    CaptureResult SavePictureToFile(const Bitmap& picture, const CaptureSettings& settings);
    // The destination's folder with a trailing "\"; empty for the clipboard.
    std::wstring GetSaveFolder(const CaptureSettings& settings) const;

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
    void FollowPointer(int x, int y); // the drawn or resized selection follows the pointer to x, y
    void DrawSelection(const Selection& drawn);
    // Keys the overlay takes before the confirm panel's dialog navigation does (the arrows).
    bool PreviewOverlayKey(const MSG& message);
    void NudgeSelectionByKey(NudgeDirection direction, bool resize, bool ctrl);
    void ShowConfirmPanel(int x, int y);
    void HideConfirmPanel();
    void confirmButtonClick();
    void cancelButtonClick();
    void SetOverlayCursor(OverlayCursor cursor);
    void PlayShutterSound() const;
    POINT ClampToWindow(LPARAM lParam) const;
    // Ctrl picks the window under the pointer: highlighted while Ctrl is held, selected by a click.
    void UpdateSnapHighlight(bool ctrl, int x, int y);
    void UpdateSnapHighlightAtCursor(bool ctrl);
    bool SnapToWindow(int x, int y);
    // The drawing tools (ScreenCropperDrawing.cpp): shapes drawn on the frozen picture inside a finished selection,
    // shown through the drawing layer and painted onto the stored picture.
    bool PreviewDrawingKey(const MSG& message);
    bool PreviewTypingKey(const MSG& message);
    bool SelectionFinished() const;
    bool ToolAimsAt(int x, int y) const;
    bool DrawingMouseDown(int x, int y);
    void DrawingMouseMove(int x, int y);
    void DrawingMouseUp(int x, int y);
    void CommitShape();
    void EndTyping();
    void TypeCharacter(wchar_t character);
    void ChooseTool(DrawingTool tool);
    void CycleColour();
    bool PutToolDown();
    void UndoOrRedo(bool redo);
    void ResetDrawing();
    bool DrawingShown() const { return !drawing.Empty() || currentShape.has_value(); }
    void EnsureDrawingLayer();
    // Paints the selection's inside from the drawing layer; false when nothing is drawn.
    bool PaintDrawingInside(HDC dc, const RECT& frame);
    void ShowToolBar(POINT panelAt, SIZE panelSize, UINT dpi);
    void UpdateToolBar();
    void InvalidatePixels(const PixelRect& area);
    UINT SelectionDpi() const;
    // Ends a text being typed; a shape still being dragged is dropped.
    void FinishDrawing();

    bool resizeNeeded = true; // the running capture's setting, which the mouse handlers follow
    PictureFolders folders;
    bool cancelled = false;
    bool buttonDown = false;
    Point lastDragPoint{}; // where the selection last followed the pointer while the button was down
    Selection selection;
    Point panelAnchor{}; // the point the confirm panel was last placed by
    bool overHandle = false;
    bool resizing = false;
    int handleCode = 0;

    FrozenDesktop frozen;
    FrameBounds cropRegionImage{}; // the selection with its frame, in overlay coordinates
    HCURSOR cursor = nullptr;
    bool showing = false;
    bool storing = false;
    bool closeRequested = false;
    std::unique_ptr<ConfirmPanel> confirmPannel;
    CaptureObserver* captureObserver = nullptr;

    bool aimingAids = true; // the running capture's setting
    AimingAids aids{frozen};
    WindowSnap snap;
    bool snapClick = false; // the button went down with Ctrl on a window: moves change nothing until it is up
    bool overlayPainted = false;

    DrawingTools tools;
    DrawingHistory drawing;
    std::optional<Shape> currentShape; // being dragged, or typed
    bool drawingDrag = false;
    bool typing = false;
    DrawingLayer drawingLayer;
    std::unique_ptr<DrawingToolBar> toolBar;
};
