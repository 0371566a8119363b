#include "capture/ScrollStatusWindow.h"

#include <shellscalingapi.h>

#include <algorithm>
#include <optional>
#include <string>

#include "base/Texts.h"
#include "capture/ScrollStatusPlace.h"
#include "platform/Look.h"

namespace {
constexpr int kFontHeight96 = 12;
constexpr int kPadding96 = 8;
constexpr int kGap96 = 8;
// The widest height the text shows, for the window's width.
constexpr int kWidestHeight = 30000;

std::wstring HeightText(int height) {
    return ScrollHeightString + std::to_wstring(height) + ScrollPixelsString;
}

SIZE TextExtent(HFONT font, const std::wstring& text) {
    SIZE extent{};
    ScopedGetDc screen(nullptr);
    ScopedSelect selected(screen.get(), font);
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    return extent;
}
} // namespace

ScrollStatusWindow::ScrollStatusWindow() {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_ARROW);
    (void)Create(L"GlimmetScrollStatus", ScrollStopHintString, WS_POPUP,
                 WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, nullptr, options);
}

ScrollStatusWindow::~ScrollStatusWindow() {
    Destroy();
}

bool ScrollStatusWindow::ShowBeside(const RECT& selection) {
    if (!Handle())
        return false;
    HMONITOR monitor = MonitorFromRect(&selection, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    UINT dpiX = 96, dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        dpiX = 96;
    dpi_ = dpiX;
    font_.reset(look::UiFont(kFontHeight96, dpi_));
    const int padding = look::Scale(kPadding96, dpi_);
    const SIZE hint = TextExtent(font_.get(), ScrollStopHintString);
    const SIZE height = TextExtent(font_.get(), HeightText(kWidestHeight));
    const SIZE size{std::max(hint.cx, height.cx) + 2 * padding, hint.cy + height.cy + 2 * padding};
    const RECT& area = info.rcMonitor;
    const std::optional<Point> at = PlaceBesideSelection(
        PixelRect{selection.left, selection.top, selection.right, selection.bottom},
        PixelRect{area.left, area.top, area.right, area.bottom}, size.cx, size.cy, look::Scale(kGap96, dpi_));
    if (!at)
        return false;
    height_ = 0;
    SetWindowPos(Handle(), HWND_TOPMOST, at->x, at->y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
    return true;
}

void ScrollStatusWindow::ShowHeight(int height) {
    if (height == height_ || !Handle())
        return;
    height_ = height;
    SetWindowTextW(Handle(), HeightText(height).c_str()); // what a screen reader (and a test) reads
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

void ScrollStatusWindow::Hide() {
    if (Handle())
        ShowWindow(Handle(), SW_HIDE);
}

void ScrollStatusWindow::OnPaint() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client{};
    GetClientRect(Handle(), &client);
    SetBkColor(dc, look::kBackground);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    UniqueGdi<HBRUSH> frame(CreateSolidBrush(look::kAccent));
    FrameRect(dc, &client, frame.get());
    ScopedSelect selected(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    const int padding = look::Scale(kPadding96, dpi_);
    RECT text{client.left + padding, client.top + padding, client.right - padding, client.bottom - padding};
    const std::wstring height = HeightText(height_);
    SetTextColor(dc, look::kAccent);
    DrawTextW(dc, height.c_str(), static_cast<int>(height.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
    SetTextColor(dc, look::kText);
    DrawTextW(dc, ScrollStopHintString.c_str(), static_cast<int>(ScrollStopHintString.size()), &text,
              DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT ScrollStatusWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
