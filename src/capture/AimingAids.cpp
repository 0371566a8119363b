#include "capture/AimingAids.h"

#include <algorithm>
#include <utility>

#include "capture/AimingLayout.h"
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

// One line centred at x from y down; plain ExtTextOut, which costs a fraction of DrawText's layout.
void CentredLine(HDC dc, int x, int y, const std::wstring& text) {
    SetTextAlign(dc, TA_CENTER | TA_TOP | TA_NOUPDATECP);
    ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
}

// An aid that moves, appears or goes repaints where it was and where it is now.
std::vector<FrameBounds> MoveBox(bool& shown, FrameBounds& box, bool nowShown, const FrameBounds& now) {
    std::vector<FrameBounds> repaint;
    if (shown)
        repaint.push_back(box);
    shown = nowShown;
    box = now;
    if (shown)
        repaint.push_back(box);
    return repaint;
}

void FillBox(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
} // namespace

HFONT AimingAids::AidFont(UINT dpi) {
    if (!aidFont_ || aidFontDpi_ != dpi) {
        aidFont_.reset(look::UiFont(kAidFontHeight96, dpi));
        aidFontDpi_ = dpi;
    }
    return aidFont_.get();
}

void AimingAids::Begin(HWND window, bool enabled, POINT pointerAtShow) {
    window_ = window;
    active_ = enabled;
    pointerAtShow_ = frozen_.ToOverlay(pointerAtShow);
    pointerMoved_ = magnifierShown_ = sizeLabelShown_ = trackingLeave_ = false;
    aiming_ = true;
    covers_.clear();
    frame_ = FrameBounds{};
}

std::vector<FrameBounds> AimingAids::FollowPointer(Point at) {
    if (!active_ || !frozen_.Picture())
        return {};
    if (!pointerMoved_) {
        // The move a window gets when it appears under a resting pointer is no move of the user's.
        if (at == pointerAtShow_)
            return {};
        pointerMoved_ = true;
    }
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window_;
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    std::vector<FrameBounds> repaint;
    if (!aiming_) {
        aiming_ = true;
        repaint = PlaceLabel();
    }
    for (const FrameBounds& box : PlaceMagnifierAt(at))
        repaint.push_back(box);
    return repaint;
}

std::vector<FrameBounds> AimingAids::PlaceMagnifierAt(Point at) {
    const UINT dpi = frozen_.DpiAt(at);
    const int view = MagnifierCells(dpi) * kMagnifierZoom + 2;
    const int height = view + look::Scale(kMagnifierTextHeight96, dpi);
    const Point corner = PlaceMagnifier(at, view, height, frozen_.MonitorOf(at));
    const FrameBounds box{corner.x, corner.y, view, height};
    const bool shown = !LiesUnder(box, covers_);
    if (magnifierShown_ == shown && (!shown || (magnifierPointer_ == at && magnifierBox_ == box)))
        return {};
    magnifierPointer_ = at;
    magnifierDpi_ = dpi;
    return MoveBox(magnifierShown_, magnifierBox_, shown, box);
}

std::vector<FrameBounds> AimingAids::HideMagnifier() {
    trackingLeave_ = false;
    if (!magnifierShown_)
        return {};
    magnifierShown_ = false;
    return {magnifierBox_};
}

std::vector<FrameBounds> AimingAids::AimWithKeys() {
    std::vector<FrameBounds> repaint = HideMagnifier();
    if (!aiming_) {
        aiming_ = true;
        for (const FrameBounds& box : PlaceLabel())
            repaint.push_back(box);
    }
    return repaint;
}

std::vector<FrameBounds> AimingAids::Pause() {
    aiming_ = false;
    std::vector<FrameBounds> repaint = PlaceLabel();
    for (const FrameBounds& box : MoveBox(magnifierShown_, magnifierBox_, false, magnifierBox_))
        repaint.push_back(box);
    return repaint;
}

std::vector<FrameBounds> AimingAids::KeepClearOf(std::vector<FrameBounds> covers) {
    covers_ = std::move(covers);
    std::vector<FrameBounds> repaint = PlaceLabel();
    if (magnifierShown_ && LiesUnder(magnifierBox_, covers_))
        for (const FrameBounds& box : MoveBox(magnifierShown_, magnifierBox_, false, magnifierBox_))
            repaint.push_back(box);
    return repaint;
}

std::vector<FrameBounds> AimingAids::FollowSelection(const FrameBounds& frame) {
    frame_ = frame;
    return PlaceLabel();
}

std::vector<FrameBounds> AimingAids::PlaceLabel() {
    const FrameBounds& frame = frame_;
    const int desktopWidth = frozen_.Width(), desktopHeight = frozen_.Height();
    // A selection on screen with an inside; the frame rests below the window while there is none.
    bool shown = active_ && aiming_ && frame.width > 2 && frame.height > 2 && frame.top + 1 < desktopHeight;
    FrameBounds box{};
    std::wstring text;
    if (shown) {
        const Selection inside = SelectionOfFrame(frame);
        const UINT dpi = frozen_.DpiAt(Point{inside.left, inside.top});
        text = SelectionSizeText(inside.width, inside.height);
        SIZE extent{};
        if (frozen_.PictureDc()) { // a memory DC measures as the screen does, without asking the display for one
            HGDIOBJ old = SelectObject(frozen_.PictureDc(), AidFont(dpi));
            GetTextExtentPoint32W(frozen_.PictureDc(), text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(frozen_.PictureDc(), old);
        }
        const int padding = look::Scale(kLabelPadding96, dpi);
        const int width = extent.cx + 2 * padding, height = extent.cy + padding;
        const Point at = PlaceSizeLabel(frame, width, height, desktopWidth, desktopHeight);
        box = FrameBounds{at.x, at.y, width, height};
        sizeLabelDpi_ = dpi;
        shown = !LiesUnder(box, covers_);
    }
    // Digits are all as wide: a new size often keeps the box, and the text alone tells that it changed.
    if (shown == sizeLabelShown_ && (!shown || (box == sizeLabelBox_ && text == sizeLabelText_)))
        return {};
    sizeLabelText_ = text;
    return MoveBox(sizeLabelShown_, sizeLabelBox_, shown, box);
}

void AimingAids::Paint(HDC dc, const RECT& area, const FrameBounds& frame) {
    RECT box{}, visible{};
    if (sizeLabelShown_ && (box = ToRect(sizeLabelBox_), IntersectRect(&visible, &box, &area)))
        PaintSizeLabel(dc, frame);
    if (magnifierShown_ && (box = ToRect(magnifierBox_), IntersectRect(&visible, &box, &area)))
        PaintMagnifier(dc);
}

void AimingAids::PaintSizeLabel(HDC dc, const FrameBounds& frame) {
    RECT r = ToRect(sizeLabelBox_);
    FillBox(dc, r, kAidBackground);
    const Selection inside = SelectionOfFrame(frame);
    const std::wstring text = SelectionSizeText(inside.width, inside.height);
    HGDIOBJ old = SelectObject(dc, AidFont(sizeLabelDpi_));
    SetTextColor(dc, kAidText);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    CentredLine(dc, (r.left + r.right) / 2, (r.top + r.bottom - metrics.tmHeight) / 2, text);
    SelectObject(dc, old);
}

void AimingAids::PaintMagnifier(HDC dc) {
    const int cells = MagnifierCells(magnifierDpi_);
    const int view = cells * kMagnifierZoom;
    const RECT whole = ToRect(magnifierBox_);
    FillBox(dc, whole, kAidBackground);
    const int viewLeft = magnifierBox_.left + 1, viewTop = magnifierBox_.top + 1;
    // The frozen pixels around the pointer; beyond the desktop's edge the view stays dark.
    const int firstX = magnifierPointer_.x - cells / 2, firstY = magnifierPointer_.y - cells / 2;
    const int fromX = std::max(firstX, 0), toX = std::min(firstX + cells, frozen_.Picture().Width());
    const int fromY = std::max(firstY, 0), toY = std::min(firstY + cells, frozen_.Picture().Height());
    if (frozen_.PictureDc() && fromX < toX && fromY < toY) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, viewLeft + (fromX - firstX) * kMagnifierZoom, viewTop + (fromY - firstY) * kMagnifierZoom,
                   (toX - fromX) * kMagnifierZoom, (toY - fromY) * kMagnifierZoom, frozen_.PictureDc(), fromX, fromY,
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
    std::wstring text = std::to_wstring(frozen_.Area().left + magnifierPointer_.x) + L", " +
                        std::to_wstring(frozen_.Area().top + magnifierPointer_.y);
    const int px = std::max(0, std::min(magnifierPointer_.x, frozen_.Picture().Width() - 1));
    const int py = std::max(0, std::min(magnifierPointer_.y, frozen_.Picture().Height() - 1));
    const std::uint8_t* pixel =
        frozen_.Picture().Bits() + static_cast<size_t>(py) * frozen_.Picture().Stride() + static_cast<size_t>(px) * 4;
    text += L"\n" + ColourText(pixel[2], pixel[1], pixel[0]);
    RECT textArea{whole.left, viewTop + view + 1, whole.right, whole.bottom};
    HGDIOBJ old = SelectObject(dc, AidFont(magnifierDpi_));
    SetTextColor(dc, kAidText);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea, DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}
