#include "capture/ConfirmPanel.h"

#include <algorithm>

#include "base/Texts.h"
#include "platform/FitLayout.h"
#include "platform/Look.h"

namespace {
constexpr int kPanelWidth = 201;
constexpr int kPanelHeight = 94;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 90;
constexpr int kButtonGap = 5;
using look::Scale;

struct PanelLayout {
    RECT label;
    RECT confirm;
    RECT cancel;
    SIZE size;
};

// 201 x 94 at 96 DPI, wider where the question or a caption needs more in the font at this DPI.
PanelLayout LayoutFor(UINT dpi) {
    UniqueGdi<HFONT> font(look::UiFont(look::UiTextHeight(), dpi));
    const int margin = Scale(kMargin, dpi);
    const int question = fit::ControlWidth(Scale(kPanelWidth - 2 * kMargin, dpi),
                                           Form::TextWidth(font.get(), SaveSelectionQuestionString), 0);
    const int buttonMargins = Form::PushButtonMargins(dpi);
    const fit::Row buttons =
        fit::PlaceRow(margin, Scale(kButtonGap, dpi),
                      {{Scale(kButtonWidth, dpi), Form::TextWidth(font.get(), OkButtonString), buttonMargins},
                       {Scale(kButtonWidth, dpi), Form::TextWidth(font.get(), CancelButtonString), buttonMargins}});
    const int width = std::max({Scale(kPanelWidth, dpi), margin + question + margin, buttons.right + margin});
    PanelLayout layout{};
    layout.size = SIZE{width, Scale(kPanelHeight, dpi)};
    layout.label = RECT{margin, Scale(16, dpi), width - margin, Scale(16 + 27, dpi)};
    // The buttons sit centred under the question when the panel has grown.
    const int shift = (width - margin - buttons.right) / 2;
    const int top = Scale(48, dpi);
    const int bottom = top + Scale(33, dpi);
    layout.confirm = RECT{buttons.lefts[0] + shift, top, buttons.lefts[0] + shift + buttons.widths[0], bottom};
    layout.cancel = RECT{buttons.lefts[1] + shift, top, buttons.lefts[1] + shift + buttons.widths[1], bottom};
    return layout;
}

void Place(HWND control, const RECT& at) {
    MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
}
} // namespace

ConfirmPanel::ConfirmPanel(HWND overlay) : overlay_(overlay) {
    if (!CreateForm(L"GlimmetConfirmPanel", L"", WS_CHILD | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, overlay))
        return;
    label_ = MakeControl(L"STATIC", SaveSelectionQuestionString, WS_VISIBLE | SS_CENTER | SS_NOPREFIX);
    confirmButton_ = MakeControl(L"BUTTON", OkButtonString, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    cancelButton_ = MakeControl(L"BUTTON", CancelButtonString, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    SetHandCursorControls({confirmButton_, cancelButton_});
}

ConfirmPanel::~ConfirmPanel() {
    Destroy();
}

SIZE ConfirmPanel::SizeForDpi(UINT dpi) {
    return LayoutFor(dpi).size;
}

void ConfirmPanel::Layout(UINT dpi) {
    if (dpi == dpi_)
        return;
    dpi_ = dpi;
    HFONT font = UiFontAt(dpi);
    for (HWND control : {label_, confirmButton_, cancelButton_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    const PanelLayout layout = LayoutFor(dpi);
    Place(label_, layout.label);
    Place(confirmButton_, layout.confirm);
    Place(cancelButton_, layout.cancel);
}

void ConfirmPanel::ShowAt(POINT topLeft, UINT dpi) {
    Layout(dpi);
    SIZE size = SizeForDpi(dpi);
    SetWindowPos(Handle(), HWND_TOP, topLeft.x, topLeft.y, size.cx, size.cy, SWP_SHOWWINDOW);
    SetFocus(confirmButton_);
}

void ConfirmPanel::Hide() {
    if (Handle())
        ShowWindow(Handle(), SW_HIDE);
}

bool ConfirmPanel::IsVisible() const {
    return IsShowing();
}

LRESULT ConfirmPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Enter and Esc reach here as IDOK and IDCANCEL through the overlay's dialog navigation.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            SendMessageW(overlay_, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), reinterpret_cast<LPARAM>(Handle()));
        return 0;
    case WM_PAINT: {
        ScopedPaint paint(Handle());
        HDC dc = paint.Dc();
        RECT client;
        GetClientRect(Handle(), &client);
        UniqueGdi<HBRUSH> border(CreateSolidBrush(look::kFrame));
        FrameRect(dc, &client, border.get());
        return 0;
    }
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}
