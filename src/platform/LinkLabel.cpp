#include "platform/LinkLabel.h"

#include <windowsx.h>

LinkLabel::LinkLabel(HWND parent, std::wstring text, COLORREF normal, COLORREF hover, std::function<void()> onClick)
    : text_(std::move(text)), normal_(normal), hover_(hover), onClick_(std::move(onClick)) {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_HAND);
    (void)Create(L"GlimmetLinkLabel", text_, WS_CHILD | WS_VISIBLE, 0, parent, options);
}

LinkLabel::~LinkLabel() {
    Destroy();
}

void LinkLabel::SetFont(HFONT font) {
    font_ = font;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void LinkLabel::Paint() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(Handle(), &client);
    HBRUSH background = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(Handle()), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Handle())));
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_WINDOW));
    ScopedSelect selectFont(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, hot_ ? hover_ : normal_);
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &client, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
}

LRESULT LinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_MOUSEMOVE:
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = Handle();
            TrackMouseEvent(&track);
            InvalidateRect(Handle(), nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        hot_ = false;
        InvalidateRect(Handle(), nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_LBUTTONUP:
        if (onClick_)
            onClick_();
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
