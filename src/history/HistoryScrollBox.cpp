#include "history/HistoryScrollBox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/Look.h"
#include "platform/Tooltip.h"

namespace {
// Decoded previews kept at most before those far out of view are released again.
constexpr std::size_t kPreviewsKept = 240;
// Rows above and below the view whose previews stay decoded.
constexpr std::size_t kPreviewRowsAround = 60;
constexpr int kLineScroll = 30;

using look::Scale;
} // namespace

HistoryScrollBox::HistoryScrollBox(HWND parent, const HistoryScrollBoxSource& source) : source_(source) {
    ClassOptions options;
    options.background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!Create(L"THistoryScrollBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 0, parent,
                options))
        return;
    const UINT dpi = GetDpiForWindow(Handle());
    SetFonts(dpi ? dpi : 96);
    // A tracking tip, shown by the box itself once the pointer has rested on a part: the entries are no windows and
    // no tools of their own.
    TOOLINFOW tool = HintTool();
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    tooltip_.reset(CreateTooltip(Handle(), tool));
    UpdateScrollBar();
}

HistoryScrollBox::~HistoryScrollBox() {
    tooltip_.reset();
    Destroy();
}

void HistoryScrollBox::SetFonts(UINT dpi) {
    dpi_ = dpi;
    dateFont_.reset(look::UiFont(13, dpi));
    linkFont_.reset(look::UiFont(13, dpi));
    captionFont_.reset(look::UiFont(11, dpi, false, FW_BOLD));
    commentFont_.reset(look::UiFont(11, dpi));
    tools_ = std::make_unique<HistoryItemTools>(dpi);
    if (Handle()) {
        UpdateScrollBar();
        InvalidateRect(Handle(), nullptr, FALSE);
    }
}

int HistoryScrollBox::RowHeight() const {
    return Scale(HistoryItem::kHeight, dpi_);
}

void HistoryScrollBox::EntriesChanged() {
    if (pressedEntry_ && GetCapture() == Handle())
        ReleaseCapture();
    pressedEntry_ = nullptr;
    pressedPart_ = HistoryItemPart::None;
    hotEntry_ = nullptr;
    hotPart_ = HistoryItemPart::None;
    HideHint();
    UpdateScrollBar();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void HistoryScrollBox::EntryGone(const HistoryItem* entry) {
    if (entry == pressedEntry_) {
        pressedEntry_ = nullptr;
        pressedPart_ = HistoryItemPart::None;
        if (GetCapture() == Handle())
            ReleaseCapture();
    }
    if (entry == hotEntry_) {
        hotEntry_ = nullptr;
        hotPart_ = HistoryItemPart::None;
        HideHint();
    }
}

void HistoryScrollBox::UpdateScrollBar() {
    RECT client{};
    GetClientRect(Handle(), &client);
    const int content = static_cast<int>(source_.EntryCount()) * RowHeight();
    const int page = client.bottom - client.top;
    position_ = std::clamp(position_, 0, std::max(0, content - page));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = content > 0 ? content - 1 : 0;
    info.nPage = static_cast<UINT>(std::max(0, page));
    info.nPos = position_;
    // Everything fitting, the bar hides.
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void HistoryScrollBox::ScrollTo(int position) {
    RECT client{};
    GetClientRect(Handle(), &client);
    const int content = static_cast<int>(source_.EntryCount()) * RowHeight();
    position = std::clamp(position, 0, std::max(0, content - static_cast<int>(client.bottom - client.top)));
    if (position == position_)
        return;
    const int by = position_ - position;
    position_ = position;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = position_;
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
    // What stays in view is moved, not painted again; a move of a screen or more leaves nothing to keep.
    if (std::abs(by) < client.bottom - client.top)
        ScrollWindowEx(Handle(), 0, by, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    else
        InvalidateRect(Handle(), nullptr, FALSE);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(Handle(), &cursor);
    if (PtInRect(&client, cursor))
        TrackPointer(cursor);
}

void HistoryScrollBox::scrollBoxMouseWheel(int delta) {
    // A quarter of the delta, truncated toward zero: one notch of 120 moves 30 pixels, up for a positive delta.
    ScrollTo(position_ - Scale(delta / 4, dpi_));
}

void HistoryScrollBox::scrollBoxMouseEnter() {
    if (GetActiveWindow() == GetAncestor(Handle(), GA_ROOT))
        SetFocus(Handle());
}

void HistoryScrollBox::InvalidatePanel(const PanelBarBase& panel) {
    RECT bounds = panel.GetBounds();
    OffsetRect(&bounds, 0, -position_);
    InvalidateRect(Handle(), &bounds, FALSE);
}

void HistoryScrollBox::SetHot(HistoryItem* entry, HistoryItemPart part) {
    if (entry == hotEntry_ && part == hotPart_)
        return;
    if (hotEntry_)
        InvalidatePanel(*hotEntry_);
    if (entry && entry != hotEntry_)
        InvalidatePanel(*entry);
    hotEntry_ = entry;
    hotPart_ = part;
    HideHint();
    // The hint of the part under the pointer comes up once the pointer has rested there.
    if (entry && !HistoryItem::HintOf(part).empty())
        SetTimer(Handle(), kHintTimerId, GetDoubleClickTime(), nullptr);
}

TOOLINFOW HistoryScrollBox::HintTool() const {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle();
    tool.uId = 1;
    return tool;
}

void HistoryScrollBox::ShowHint() {
    KillTimer(Handle(), kHintTimerId);
    if (!tooltip_ || !hotEntry_ || HistoryItem::HintOf(hotPart_).empty())
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    TOOLINFOW tool = HintTool();
    SendMessageW(tooltip_.get(), TTM_TRACKPOSITION, 0,
                 MAKELPARAM(cursor.x + Scale(4, dpi_), cursor.y + Scale(20, dpi_)));
    SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    hintShown_ = true;
}

void HistoryScrollBox::HideHint() {
    KillTimer(Handle(), kHintTimerId);
    if (!tooltip_ || !hintShown_)
        return;
    TOOLINFOW tool = HintTool();
    SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    hintShown_ = false;
}

void HistoryScrollBox::TrackPointer(POINT point) {
    const int rowHeight = RowHeight();
    const int content = point.y + position_;
    if (point.y < 0 || content < 0 || rowHeight <= 0) {
        SetHot(nullptr, HistoryItemPart::None);
        return;
    }
    const std::size_t row = static_cast<std::size_t>(content / rowHeight);
    HistoryItem* entry = row < source_.EntryCount() ? source_.EntryAtRow(row) : nullptr;
    if (!entry) {
        SetHot(nullptr, HistoryItemPart::None);
        return;
    }
    const POINT inEntry{point.x, content - static_cast<int>(row) * rowHeight};
    SetHot(entry, entry->IsEnabled() ? entry->HitTest(inEntry) : HistoryItemPart::None);
}

void HistoryScrollBox::ReleaseFarPreviews(std::size_t firstRow, std::size_t lastRow) {
    const std::size_t count = source_.EntryCount();
    std::size_t held = 0;
    for (std::size_t row = 0; row < count; ++row) {
        HistoryItem* entry = source_.EntryAtRow(row);
        if (!entry->HoldsPreview())
            continue;
        if (row + kPreviewRowsAround < firstRow || row > lastRow + kPreviewRowsAround)
            entry->ReleasePreview();
        else
            ++held;
    }
    previewsHeld_ = held;
}

void HistoryScrollBox::Paint() {
    ScopedPaint paint(Handle());
    HDC target = paint.Dc();
    RECT client{};
    GetClientRect(Handle(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    // Painted into a memory picture of the damaged band only, then copied at once: no flicker.
    const RECT& damage = paint.Area();
    const int bandHeight = damage.bottom - damage.top;
    UniqueHdc dc(CreateCompatibleDC(target));
    UniqueGdi<HBITMAP> band(CreateCompatibleBitmap(target, width, std::max(1, bandHeight)));
    ScopedSelect selectBand(dc.get(), band.get());
    SetViewportOrgEx(dc.get(), 0, -damage.top, nullptr);
    RECT all{0, damage.top, width, damage.bottom};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const int rowHeight = RowHeight();
    const std::size_t count = source_.EntryCount();
    if (count > 0 && rowHeight > 0) {
        const std::size_t first =
            static_cast<std::size_t>((position_ + std::max(0, static_cast<int>(damage.top))) / rowHeight);
        const std::size_t last =
            std::min(count - 1, static_cast<std::size_t>((position_ + damage.bottom - 1) / rowHeight));
        HistoryItemLook look = Look();
        for (std::size_t row = first; row <= last && row < count; ++row) {
            HistoryItem* entry = source_.EntryAtRow(row);
            const int top = static_cast<int>(row) * rowHeight;
            entry->SetPosition(0, top);
            entry->SetSize(width, rowHeight);
            look.hotEntry = entry == hotEntry_;
            look.hot = look.hotEntry ? hotPart_ : HistoryItemPart::None;
            look.pressed = entry == pressedEntry_ ? pressedPart_ : HistoryItemPart::None;
            const bool held = entry->HoldsPreview();
            entry->Paint(dc.get(), POINT{0, top - position_}, look);
            if (!held && entry->HoldsPreview())
                ++previewsHeld_;
        }
        if (previewsHeld_ > kPreviewsKept)
            ReleaseFarPreviews(first, last);
    }
    SetViewportOrgEx(dc.get(), 0, 0, nullptr);
    BitBlt(target, 0, damage.top, width, std::max(1, bandHeight), dc.get(), 0, 0, SRCCOPY);
}

HistoryItemLook HistoryScrollBox::Look() const {
    HistoryItemLook look;
    look.dpi = dpi_;
    look.dateFont = dateFont_.get();
    look.linkFont = linkFont_.get();
    look.captionFont = captionFont_.get();
    look.commentFont = commentFont_.get();
    look.tools = tools_.get();
    return look;
}

LRESULT HistoryScrollBox::PaintedTexts(std::size_t row, std::vector<PaintedText>& texts) const {
    texts = row < source_.EntryCount() ? source_.EntryAtRow(row)->PaintedTexts(Look()) : std::vector<PaintedText>{};
    return static_cast<LRESULT>(texts.size());
}

LRESULT HistoryScrollBox::PartCentre(std::size_t row, HistoryItemPart part) {
    if (row >= source_.EntryCount())
        return -1;
    HistoryItem* entry = source_.EntryAtRow(row);
    const RECT rect = entry->PartRect(part);
    if (IsRectEmpty(&rect))
        return -1;
    RECT client{};
    GetClientRect(Handle(), &client);
    const int x = (rect.left + rect.right) / 2;
    const int y = static_cast<int>(row) * RowHeight() - position_ + (rect.top + rect.bottom) / 2;
    if (y < 0 || y >= client.bottom)
        return -1;
    return MAKELONG(x, y);
}

namespace {
std::optional<ScrollRequest> RequestOfScrollCode(WORD code) {
    switch (code) {
    case SB_LINEUP:
        return ScrollRequest::LineUp;
    case SB_LINEDOWN:
        return ScrollRequest::LineDown;
    case SB_PAGEUP:
        return ScrollRequest::PageUp;
    case SB_PAGEDOWN:
        return ScrollRequest::PageDown;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return ScrollRequest::Thumb;
    case SB_TOP:
        return ScrollRequest::Top;
    case SB_BOTTOM:
        return ScrollRequest::Bottom;
    default:
        return std::nullopt;
    }
}

std::optional<ScrollRequest> RequestOfKey(WPARAM key) {
    switch (key) {
    case VK_UP:
        return ScrollRequest::LineUp;
    case VK_DOWN:
        return ScrollRequest::LineDown;
    case VK_PRIOR:
        return ScrollRequest::PageUp;
    case VK_NEXT:
        return ScrollRequest::PageDown;
    case VK_HOME:
        return ScrollRequest::Top;
    case VK_END:
        return ScrollRequest::Bottom;
    default:
        return std::nullopt;
    }
}

POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}
} // namespace

void HistoryScrollBox::Scroll(ScrollRequest request) {
    RECT client{};
    GetClientRect(Handle(), &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    if (request == ScrollRequest::Thumb)
        GetScrollInfo(Handle(), SB_VERT, &info);
    ScrollTo(
        ScrolledPosition(request, position_, Scale(kLineScroll, dpi_), client.bottom - client.top, info.nTrackPos));
}

void HistoryScrollBox::OnMouseMove(POINT point) {
    if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
        scrollBoxMouseEnter();
    }
    TrackPointer(point);
}

void HistoryScrollBox::OnMouseLeave() {
    tracking_ = false;
    if (!pressedEntry_)
        SetHot(nullptr, HistoryItemPart::None);
}

void HistoryScrollBox::OnButtonDown(POINT point) {
    HideHint();
    SetFocus(Handle());
    TrackPointer(point);
    if (hotEntry_ && hotEntry_->IsEnabled() && HistoryItem::IsClickable(hotPart_)) {
        pressedEntry_ = hotEntry_;
        pressedPart_ = hotPart_;
        SetCapture(Handle());
        InvalidatePanel(*pressedEntry_);
    }
}

void HistoryScrollBox::OnButtonUp(POINT point) {
    HistoryItem* pressed = pressedEntry_;
    const HistoryItemPart part = pressedPart_;
    pressedEntry_ = nullptr;
    pressedPart_ = HistoryItemPart::None;
    if (GetCapture() == Handle())
        ReleaseCapture();
    if (!pressed)
        return;
    InvalidatePanel(*pressed);
    TrackPointer(point);
    // A click is a press and a release on the same part. The entry may be gone once Click returns.
    if (pressed == hotEntry_ && part == hotPart_)
        pressed->Click(part);
}

void HistoryScrollBox::OnCaptureChanged() {
    if (pressedEntry_) {
        InvalidatePanel(*pressedEntry_);
        pressedEntry_ = nullptr;
        pressedPart_ = HistoryItemPart::None;
    }
}

bool HistoryScrollBox::OnSetCursor(LPARAM lParam) {
    if (LOWORD(lParam) != HTCLIENT || !hotEntry_ || !hotEntry_->IsEnabled() || !HistoryItem::IsClickable(hotPart_))
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return true;
}

bool HistoryScrollBox::OnNotify(NMHDR& header) {
    if (header.hwndFrom != tooltip_.get() || header.code != TTN_GETDISPINFOW)
        return false;
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    // The hints are program-long constants.
    info.lpszText = const_cast<wchar_t*>(HistoryItem::HintOf(hotEntry_ ? hotPart_ : HistoryItemPart::None).c_str());
    return true;
}

void HistoryScrollBox::OnThemeChanged() {
    tools_ = std::make_unique<HistoryItemTools>(dpi_);
    InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT HistoryScrollBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_THEMECHANGED:
        OnThemeChanged();
        return 0;
    case WM_SIZE:
        UpdateScrollBar();
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_VSCROLL:
        if (const std::optional<ScrollRequest> request = RequestOfScrollCode(LOWORD(wParam)))
            Scroll(*request);
        return 0;
    case WM_MOUSEWHEEL:
        scrollBoxMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (const std::optional<ScrollRequest> request = RequestOfKey(wParam)) {
            Scroll(*request);
            return 0;
        }
        return Window::HandleMessage(message, wParam, lParam);
    case WM_MOUSEMOVE:
        OnMouseMove(PointOf(lParam));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged();
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(lParam) ? TRUE : Window::HandleMessage(message, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<NMHDR*>(lParam)) ? 0 : Window::HandleMessage(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kHintTimerId)
            ShowHint();
        return 0;
    case WM_LBUTTONDBLCLK:
        return 0;
    case kPartCentreMessage:
        return PartCentre(static_cast<std::size_t>(wParam), static_cast<HistoryItemPart>(lParam));
    case kScrollPositionMessage:
        return position_;
    case kPaintedTextsMessage:
        return PaintedTexts(static_cast<std::size_t>(wParam), *reinterpret_cast<std::vector<PaintedText>*>(lParam));
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
