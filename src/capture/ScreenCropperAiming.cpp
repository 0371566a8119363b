// The overlay's aiming aids: the magnifier that follows the pointer and the selection's size beside the selection.
// Both are painted over the darkened copy and the selection; the stored picture is cut from the frozen one.
#include "capture/ScreenCropper.h"

#include <algorithm>

#include "capture/AimingLayout.h"
#include "capture/ConfirmPanel.h"
#include "platform/Look.h"

namespace {
constexpr COLORREF kAidBackground = RGB(32, 32, 32);
constexpr COLORREF kAidText = RGB(255, 255, 255);
constexpr int kAidFontHeight96 = 11;
constexpr int kMagnifierTextHeight96 = 32; // two lines
constexpr int kLabelPadding96 = 4;

RECT ToRect(const FrameBounds& box) {
    return RECT{box.left, box.top, box.left + box.width, box.top + box.height};
}

void Invalidate(HWND window, const FrameBounds& box) {
    RECT r = ToRect(box);
    InvalidateRect(window, &r, FALSE);
}

// One line centred at x from y down; plain ExtTextOut, which costs a fraction of DrawText's layout.
void CentredLine(HDC dc, int x, int y, const std::wstring& text) {
    SetTextAlign(dc, TA_CENTER | TA_TOP | TA_NOUPDATECP);
    ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

void FillBox(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
} // namespace

HFONT TScreenCroper::AidFont(UINT dpi) {
    if (!aidFont || aidFontDpi != dpi) {
        aidFont.reset(look::UiFont(kAidFontHeight96, dpi));
        aidFontDpi = dpi;
    }
    return aidFont.get();
}

void TScreenCroper::MoveMagnifier(int x, int y) {
    if (!aimingAids || !showing || !frozen.Picture())
        return;
    if (!pointerMoved) {
        // The move a window gets when it appears under a resting pointer is no move of the user's.
        if (x == pointerAtShow.x - frozen.Area().left && y == pointerAtShow.y - frozen.Area().top)
            return;
        pointerMoved = true;
    }
    if (!trackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Handle();
        trackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    const UINT dpi = frozen.DpiAt(Point{x, y});
    const int view = MagnifierCells(dpi) * kMagnifierZoom + 2;
    const int height = view + look::Scale(kMagnifierTextHeight96, dpi);
    const Point at = PlaceMagnifier(Point{x, y}, view, height, frozen.MonitorOf(Point{x, y}));
    const FrameBounds box{at.x, at.y, view, height};
    if (magnifierShown && magnifierPointer == (Point{x, y}) && magnifierBox == box)
        return;
    if (magnifierShown)
        Invalidate(Handle(), magnifierBox);
    magnifierShown = true;
    magnifierPointer = Point{x, y};
    magnifierBox = box;
    magnifierDpi = dpi;
    Invalidate(Handle(), magnifierBox);
}

void TScreenCroper::HideMagnifier() {
    trackingLeave = false;
    if (!magnifierShown)
        return;
    magnifierShown = false;
    Invalidate(Handle(), magnifierBox);
}

void TScreenCroper::UpdateSizeLabel() {
    const int desktopWidth = frozen.Width(), desktopHeight = frozen.Height();
    // A selection on screen with an inside; the frame rests below the window while there is none.
    const bool shown = aimingAids && showing && cropRegionImage.width > 2 && cropRegionImage.height > 2 &&
                       cropRegionImage.top + 1 < desktopHeight;
    FrameBounds box{};
    std::wstring text;
    if (shown) {
        const Selection inside = SelectionOfFrame(cropRegionImage);
        const UINT dpi = frozen.DpiAt(Point{inside.left, inside.top});
        text = SelectionSizeText(inside.width, inside.height);
        SIZE extent{};
        if (frozen.PictureDc()) { // a memory DC measures as the screen does, without asking the display for one
            HGDIOBJ old = SelectObject(frozen.PictureDc(), AidFont(dpi));
            GetTextExtentPoint32W(frozen.PictureDc(), text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(frozen.PictureDc(), old);
        }
        const int padding = look::Scale(kLabelPadding96, dpi);
        const int width = extent.cx + 2 * padding, height = extent.cy + padding;
        const Point at = PlaceSizeLabel(cropRegionImage, width, height, desktopWidth, desktopHeight);
        box = FrameBounds{at.x, at.y, width, height};
        sizeLabelDpi = dpi;
    }
    // Digits are all as wide: a new size often keeps the box, and the text alone tells that it changed.
    if (shown == sizeLabelShown && (!shown || (box == sizeLabelBox && text == sizeLabelText)))
        return;
    if (sizeLabelShown)
        Invalidate(Handle(), sizeLabelBox);
    sizeLabelShown = shown;
    sizeLabelBox = box;
    sizeLabelText = text;
    if (shown)
        Invalidate(Handle(), sizeLabelBox);
}

void TScreenCroper::PaintAimingAids(HDC dc, const RECT& area) {
    RECT box{}, visible{};
    if (sizeLabelShown && (box = ToRect(sizeLabelBox), IntersectRect(&visible, &box, &area)))
        PaintSizeLabel(dc);
    if (magnifierShown && (box = ToRect(magnifierBox), IntersectRect(&visible, &box, &area)))
        PaintMagnifier(dc);
}

void TScreenCroper::PaintSizeLabel(HDC dc) {
    RECT r = ToRect(sizeLabelBox);
    FillBox(dc, r, kAidBackground);
    const Selection inside = SelectionOfFrame(cropRegionImage);
    const std::wstring text = SelectionSizeText(inside.width, inside.height);
    HGDIOBJ old = SelectObject(dc, AidFont(sizeLabelDpi));
    SetTextColor(dc, kAidText);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    CentredLine(dc, (r.left + r.right) / 2, (r.top + r.bottom - metrics.tmHeight) / 2, text);
    SelectObject(dc, old);
}

void TScreenCroper::PaintMagnifier(HDC dc) {
    const int cells = MagnifierCells(magnifierDpi);
    const int view = cells * kMagnifierZoom;
    const RECT whole = ToRect(magnifierBox);
    FillBox(dc, whole, kAidBackground);
    const int viewLeft = magnifierBox.left + 1, viewTop = magnifierBox.top + 1;
    // The frozen pixels around the pointer; beyond the desktop's edge the view stays dark.
    const int firstX = magnifierPointer.x - cells / 2, firstY = magnifierPointer.y - cells / 2;
    const int fromX = std::max(firstX, 0), toX = std::min(firstX + cells, frozen.Picture().Width());
    const int fromY = std::max(firstY, 0), toY = std::min(firstY + cells, frozen.Picture().Height());
    if (frozen.PictureDc() && fromX < toX && fromY < toY) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, viewLeft + (fromX - firstX) * kMagnifierZoom, viewTop + (fromY - firstY) * kMagnifierZoom,
                   (toX - fromX) * kMagnifierZoom, (toY - fromY) * kMagnifierZoom, frozen.PictureDc(), fromX, fromY,
                   toX - fromX, toY - fromY, SRCCOPY);
    }
    // The cross-hair: lines up to the centre pixel and a frame around it, black with white inside.
    const int centreLeft = viewLeft + (cells / 2) * kMagnifierZoom, centreTop = viewTop + (cells / 2) * kMagnifierZoom;
    const int middleX = centreLeft + kMagnifierZoom / 2, middleY = centreTop + kMagnifierZoom / 2;
    const RECT lines[] = {
        {viewLeft, middleY, centreLeft - 1, middleY + 1},
        {centreLeft + kMagnifierZoom + 1, middleY, viewLeft + view, middleY + 1},
        {middleX, viewTop, middleX + 1, centreTop - 1},
        {middleX, centreTop + kMagnifierZoom + 1, middleX + 1, viewTop + view},
    };
    for (const RECT& line : lines)
        FillBox(dc, line, look::kAccent);
    RECT outer{centreLeft - 1, centreTop - 1, centreLeft + kMagnifierZoom + 1, centreTop + kMagnifierZoom + 1};
    FrameRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inner{centreLeft, centreTop, centreLeft + kMagnifierZoom, centreTop + kMagnifierZoom};
    FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    // The pointer's screen coordinates and the centre pixel's colour.
    std::wstring text = std::to_wstring(frozen.Area().left + magnifierPointer.x) + L", " +
                        std::to_wstring(frozen.Area().top + magnifierPointer.y);
    const int px = std::max(0, std::min(magnifierPointer.x, frozen.Picture().Width() - 1));
    const int py = std::max(0, std::min(magnifierPointer.y, frozen.Picture().Height() - 1));
    const std::uint8_t* pixel =
        frozen.Picture().Bits() + static_cast<size_t>(py) * frozen.Picture().Stride() + static_cast<size_t>(px) * 4;
    text += L"\n" + ColourText(pixel[2], pixel[1], pixel[0]);
    RECT textArea{whole.left, viewTop + view + 1, whole.right, whole.bottom};
    HGDIOBJ old = SelectObject(dc, AidFont(magnifierDpi));
    SetTextColor(dc, kAidText);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea, DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

void TScreenCroper::UpdateSnapHighlight(bool ctrl, int x, int y) {
    for (const FrameBounds& area :
         snap.Follow(ctrl && showing && !buttonDown, Point{x, y}, frozen.Windows(), frozen.Width(), frozen.Height()))
        Invalidate(Handle(), area);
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
        Invalidate(Handle(), area);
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
