#include "capture/ConfirmPanel.h"

#include "base/Texts.h"
#include "platform/Look.h"

namespace {
constexpr int kPanelWidth = 201;
constexpr int kPanelHeight = 94;
using look::Scale;
} // namespace

ConfirmPanel::ConfirmPanel(HWND overlay, std::function<void()> onConfirm, std::function<void()> onCancel)
    : onConfirm_(std::move(onConfirm)), onCancel_(std::move(onCancel)),
      background_(CreateSolidBrush(look::kBackground)) {
    ClassOptions options;
    options.background = background_.get();
    if (!Create(L"GlimmetConfirmPanel", L"", WS_CHILD | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, overlay, options))
        return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    label_ = CreateWindowExW(0, L"STATIC", SaveSelectionQuestionString.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0,
                             0, 0, Handle(), nullptr, instance, nullptr);
    confirmButton_ =
        CreateWindowExW(0, L"BUTTON", OkButtonString.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                        0, 0, 0, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
    cancelButton_ =
        CreateWindowExW(0, L"BUTTON", CancelButtonString.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                        0, 0, 0, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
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
    font_.reset(look::UiFont(11, dpi)); // Tahoma 8 pt
    for (HWND control : {label_, confirmButton_, cancelButton_})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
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
    return Handle() && IsWindowVisible(Handle());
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
    case WM_SETCURSOR: {
        HWND over = reinterpret_cast<HWND>(wParam);
        if (over == confirmButton_ || over == cancelButton_) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, look::kText);
        SetBkColor(dc, look::kBackground);
        return reinterpret_cast<LRESULT>(background_.get());
    }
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
        return Window::HandleMessage(message, wParam, lParam);
    }
}
