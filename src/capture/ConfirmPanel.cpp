#include "capture/ConfirmPanel.h"

#include "base/Texts.h"
#include "platform/Look.h"

namespace {
constexpr int kPanelWidth = 201;
constexpr int kPanelHeight = 94;
using look::Scale;
} // namespace

ConfirmPanel::ConfirmPanel(HWND overlay, std::function<void()> onConfirm, std::function<void()> onCancel)
    : onConfirm_(std::move(onConfirm)), onCancel_(std::move(onCancel)) {
    if (!CreateForm(L"GlimmetConfirmPanel", L"", WS_CHILD | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, overlay))
        return;
    label_ = MakeControl(L"STATIC", SaveSelectionQuestionString, WS_VISIBLE | SS_CENTER);
    confirmButton_ = MakeControl(L"BUTTON", OkButtonString, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    cancelButton_ = MakeControl(L"BUTTON", CancelButtonString, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    SetHandCursorControls({confirmButton_, cancelButton_});
}

ConfirmPanel::~ConfirmPanel() {
    Destroy();
}

SIZE ConfirmPanel::SizeForDpi(UINT dpi) {
    return SIZE{Scale(kPanelWidth, dpi), Scale(kPanelHeight, dpi)};
}

void ConfirmPanel::Layout(UINT dpi) {
    if (dpi == dpi_)
        return;
    dpi_ = dpi;
    HFONT font = UiFontAt(dpi);
    for (HWND control : {label_, confirmButton_, cancelButton_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    MoveWindow(label_, 0, Scale(16, dpi), Scale(kPanelWidth, dpi), Scale(27, dpi), FALSE);
    MoveWindow(confirmButton_, Scale(9, dpi), Scale(48, dpi), Scale(90, dpi), Scale(33, dpi), FALSE);
    MoveWindow(cancelButton_, Scale(103, dpi), Scale(48, dpi), Scale(90, dpi), Scale(33, dpi), FALSE);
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
        if (LOWORD(wParam) == IDOK && onConfirm_)
            onConfirm_();
        else if (LOWORD(wParam) == IDCANCEL && onCancel_)
            onCancel_();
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
