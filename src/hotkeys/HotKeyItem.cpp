#include "hotkeys/HotKeyItem.h"

#include "hotkeys/HotKeyLook.h"

namespace {
constexpr int kRadioId = 1;
constexpr int kEditId = 2;
constexpr int kGapBeforeEdit96 = 12;
} // namespace

HotKeyItem::HotKeyItem(HWND parent, std::function<void(HotKeyItem&)> onSelect)
    : onSelect_(std::move(onSelect)), plainBrush_(CreateSolidBrush(look::kBackground)),
      selectedBrush_(CreateSolidBrush(hotkeylook::kSelectedRow)) {
    if (!Create(L"HotKeyItem", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, parent))
        return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // A plain radio button: the rows sit in different parents, so the editor keeps one of them on by hand.
    radioBox_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, 0, 0, 0, 0,
                                Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRadioId)), instance, nullptr);
    editBox_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL, 0, 0, 0, 0,
                               Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
}

HotKeyItem::~HotKeyItem() {
    Destroy();
}

void HotKeyItem::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    SetWindowTextW(radioBox_, caption.c_str());
}

void HotKeyItem::SetSelected(bool selected) {
    SendMessageW(radioBox_, BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool HotKeyItem::IsSelected() const {
    return SendMessageW(radioBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void HotKeyItem::SetDisplayText(const std::wstring& text) {
    SetWindowTextW(editBox_, text.c_str());
}

int HotKeyItem::RadioWidthNeeded(HFONT font, UINT dpi) const {
    ScopedGetDc dc(Handle());
    ScopedSelect selected(dc.get(), font);
    SIZE extent{};
    GetTextExtentPoint32W(dc.get(), caption_.c_str(), static_cast<int>(caption_.size()), &extent);
    // Left of the box: the accent bar and a gap; after it: the gap to the text, the focus rectangle around the text
    // and a clear gap before the edit box's frame.
    return look::Scale(hotkeylook::kAccentBarWidth + 5, dpi) + GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) +
           look::Scale(8 + kGapBeforeEdit96, dpi) + extent.cx;
}

void HotKeyItem::Place(int x, int y, int width, int height, int split, UINT dpi, HFONT font) {
    dpi_ = dpi;
    MoveWindow(Handle(), x, y, width, height, TRUE);
    const int accent = look::Scale(hotkeylook::kAccentBarWidth + 5, dpi);
    const int margin = look::Scale(2, dpi);
    MoveWindow(radioBox_, accent, 0, split - accent, height, TRUE);
    // The edit box has no border of its own: the row draws a thin flat frame around it, and the text line sits in
    // the middle of the frame.
    editFrame_ = RECT{split + margin, margin, width - margin, height - margin};
    const int line = look::Scale(15, dpi);
    const int inset = look::Scale(4, dpi);
    const int top = editFrame_.top + (editFrame_.bottom - editFrame_.top - line) / 2;
    MoveWindow(editBox_, editFrame_.left + inset, top, editFrame_.right - editFrame_.left - 2 * inset, line, TRUE);
    for (HWND control : {radioBox_, editBox_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void HotKeyItem::Paint() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, IsSelected() ? selectedBrush_.get() : plainBrush_.get());
    FillRect(dc, &editFrame_, plainBrush_.get());
    UniqueGdi<HBRUSH> frame(CreateSolidBrush(IsSelected() ? look::kAccent : hotkeylook::kRowFrame));
    FrameRect(dc, &editFrame_, frame.get());
    if (IsSelected()) {
        RECT bar = client;
        bar.right = bar.left + look::Scale(hotkeylook::kAccentBarWidth, dpi_);
        UniqueGdi<HBRUSH> accent(CreateSolidBrush(look::kAccent));
        FillRect(dc, &bar, accent.get());
    }
}

LRESULT HotKeyItem::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kRadioId && HIWORD(wParam) == BN_CLICKED) {
            if (onSelect_)
                onSelect_(*this);
        } else if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_SETFOCUS) {
            if (onSelect_)
                onSelect_(*this);
            SetFocus(radioBox_);
        }
        return 0;
    case WM_LBUTTONDOWN: // on the row around its controls
        if (onSelect_)
            onSelect_(*this);
        SetFocus(radioBox_);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CTLCOLORSTATIC: {
        // The radio box sits on the row's colour; the read-only edit box stays white, its text in the accent
        // colour on the selected row.
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool edit = reinterpret_cast<HWND>(lParam) == editBox_;
        const bool selected = IsSelected();
        SetTextColor(dc, edit && selected ? look::kAccent : look::kText);
        HBRUSH brush = !edit && selected ? selectedBrush_.get() : plainBrush_.get();
        SetBkColor(dc, !edit && selected ? hotkeylook::kSelectedRow : look::kBackground);
        return reinterpret_cast<LRESULT>(brush);
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == radioBox_ || reinterpret_cast<HWND>(wParam) == editBox_) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return Window::HandleMessage(message, wParam, lParam);
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
