#include "app/About.h"

#include <algorithm>

#include "base/Texts.h"
#include "platform/FitLayout.h"
#include "platform/Functions.h"
#include "platform/Look.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "ResourceIds.h"
#include "platform/Foreground.h"

namespace {
constexpr int kClientWidth = 690;
constexpr int kClientHeight = 209;
using look::Scale;

} // namespace

TAboutForm::TAboutForm(const std::wstring& siteAddress) {
    ClassOptions options;
    options.icon = LoadClassIconResource(IDI_GLIMMET);
    if (!CreateForm(L"TAboutForm", AboutCaptionString, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, nullptr,
                    options))
        return;
    constexpr DWORD kLabel = WS_VISIBLE | SS_NOPREFIX;
    rights = MakeControl(L"STATIC", RightsNoticeString, kLabel | SS_LEFT);
    siteLink = std::make_unique<LinkLabel>(Handle(), siteAddress, look::kAccent, look::kAccentHover,
                                           [this] { siteLinkClick(); });
    nameVersion = MakeControl(L"STATIC", VersionPrefixString + GetFileVersionString(), kLabel | SS_CENTER);
    description = MakeControl(L"STATIC", AboutDescriptionString, kLabel | SS_CENTER);
    Layout(GetDpiForWindow(Handle()));
}

TAboutForm::~TAboutForm() {
    siteLink.reset();
    Destroy();
}

void TAboutForm::Layout(UINT dpi) {
    if (dpi == 0)
        dpi = 96;
    HFONT font = UiFontAt(dpi);
    linkFont.reset(look::UiFont(13, dpi, true));
    for (HWND label : {nameVersion, description, rights})
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    siteLink->SetFont(linkFont.get());

    logo.reset(LoadIconResource(IDI_GLIMMET, Scale(193, dpi), Scale(193, dpi)));
    logoRect = RECT{Scale(8, dpi), Scale(8, dpi), Scale(8 + 193, dpi), Scale(8 + 193, dpi)};
    // The text column right of the logo is 475 wide at 96 DPI and widens for the version line, or the rights notice
    // and the link side by side; the description wraps in it and the rows below move down when it needs more.
    const int left = Scale(207, dpi);
    const int margin = Scale(8, dpi);
    const int versionWidth = FitWidth(nameVersion, 475, dpi);
    const SIZE rightsText = TextBlock(font, RightsNoticeString, Scale(2000, dpi));
    const int rightsWidth = fit::ControlWidth(Scale(330, dpi), rightsText.cx, 0);
    const int linkWidth =
        fit::ControlWidth(Scale(143, dpi), TextWidth(linkFont.get(), siteLink->Text()), Scale(4, dpi));
    const int column = std::max({Scale(475, dpi), versionWidth, rightsWidth + Scale(2, dpi) + linkWidth});
    const int descriptionHeight =
        std::max(Scale(113, dpi), static_cast<int>(TextBlock(font, AboutDescriptionString, column).cy));
    const int below = descriptionHeight - Scale(113, dpi);
    const int rightsHeight = std::max(Scale(28, dpi), static_cast<int>(rightsText.cy));
    const int linkHeight = std::max(Scale(15, dpi), static_cast<int>(TextBlock(linkFont.get(), L"A", column).cy));
    MoveWindow(nameVersion, left, Scale(8, dpi), column, Scale(25, dpi), FALSE);
    MoveWindow(description, left, Scale(48, dpi), column, descriptionHeight, FALSE);
    MoveWindow(rights, left, Scale(179, dpi) + below, rightsWidth, rightsHeight, FALSE);
    const int bottom = Scale(179, dpi) + below + rightsHeight;
    MoveWindow(siteLink->Handle(), left + column - linkWidth, bottom - linkHeight, linkWidth, linkHeight, FALSE);

    // The client area is 690 x 209 at 96 DPI; the window around it is centred on its monitor.
    RECT frame{0, 0, std::max(Scale(kClientWidth, dpi), left + column + margin),
               std::max(Scale(kClientHeight, dpi), bottom + margin)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const RECT& work = monitor.rcWork;
    SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TAboutForm::ShowAbout() {
    ShowWindow(Handle(), SW_SHOW);
    BringToForeground(Handle());
}

void TAboutForm::siteLinkClick() {
    OpenWebAddress(Handle(), siteLink->Text());
    ShowWindow(Handle(), SW_HIDE);
}

void TAboutForm::PaintLogo(HDC dc) {
    if (logo)
        DrawIconEx(dc, logoRect.left, logoRect.top, logo.get(), logoRect.right - logoRect.left,
                   logoRect.bottom - logoRect.top, 0, nullptr, DI_NORMAL);
}

LRESULT TAboutForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        ScopedPaint paint(Handle());
        HDC dc = paint.Dc();
        PaintLogo(dc);
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&logoRect, point))
            siteLinkClick(); // the logo links to the same address
        return 0;
    }
    case WM_SETCURSOR: {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(Handle(), &point);
        if (reinterpret_cast<HWND>(wParam) == Handle() && PtInRect(&logoRect, point)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return Form::HandleMessage(message, wParam, lParam);
    }
    case WM_CLOSE:
        ShowWindow(Handle(), SW_HIDE); // lives until the program ends
        return 0;
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}

void TAboutForm::OnDpiChanged(UINT dpi, const RECT&) {
    Layout(dpi);
}
