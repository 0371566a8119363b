#include "capture/CaptureCountdown.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <string>

#include "base/Texts.h"
#include "platform/Look.h"

namespace {
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 100;
constexpr UINT_PTR kSettleTimer = 2;
// The windows below the countdown repaint after it hides; the frozen picture must not catch it.
constexpr UINT kSettleMs = 150;
constexpr int kSize96 = 56;
constexpr int kMargin96 = 12;
constexpr int kDigitHeight96 = 32;
constexpr int kHintHeight96 = 11;
constexpr int kHintPadding96 = 6;

// The corner next to the notification area: bottom right of the primary work area, top right when the taskbar is
// at the top.
POINT CornerNearTray(SIZE size, int margin) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int y = work.top > 0 ? work.top + margin : work.bottom - margin - size.cy;
    return POINT{work.right - margin - size.cx, y};
}

// The hint's extent in its font, measured on the screen's DC.
SIZE TextExtent(HFONT font, const std::wstring& text) {
    SIZE extent{};
    ScopedGetDc screen(nullptr);
    ScopedSelect selected(screen.get(), font);
    GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    return extent;
}
} // namespace

CaptureCountdown::CaptureCountdown() {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_ARROW);
    if (!Create(L"GlimmetCaptureCountdown", L"", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, nullptr,
                options))
        return;
}

CaptureCountdown::~CaptureCountdown() {
    Destroy();
}

void CaptureCountdown::Start(int seconds, HWND targetWindow, UINT message, WPARAM wParam) {
    if (running || !Handle())
        return;
    running = true;
    settling = false;
    target = targetWindow;
    targetMessage = message;
    targetWParam = wParam;
    deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    shownSeconds = SecondsLeft();
    UINT dpiX = 96, dpiY = 96;
    if (FAILED(GetDpiForMonitor(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        dpiX = 96;
    dpi = dpiX;
    font.reset(look::UiFont(kDigitHeight96, dpi, false, FW_BOLD));
    hintFont.reset(look::UiFont(kHintHeight96, dpi));
    // The digit in a square, the hint in a line under it; as wide as the hint needs.
    const int square = look::Scale(kSize96, dpi), padding = look::Scale(kHintPadding96, dpi);
    const SIZE hint = TextExtent(hintFont.get(), CountdownCancelHintString);
    digitHeight = square;
    const SIZE size{std::max<LONG>(square, hint.cx + 2 * padding), square + hint.cy + padding};
    const POINT at = CornerNearTray(size, look::Scale(kMargin96, dpi));
    SetWindowTextW(Handle(), CountdownCancelHintString.c_str());
    SetWindowPos(Handle(), HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(Handle(), nullptr, FALSE);
    SetTimer(Handle(), kTickTimer, kTickMs, nullptr);
}

void CaptureCountdown::Cancel() {
    if (!running)
        return;
    running = settling = false;
    KillTimer(Handle(), kTickTimer);
    KillTimer(Handle(), kSettleTimer);
    ShowWindow(Handle(), SW_HIDE);
}

int CaptureCountdown::SecondsLeft() const {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<int>((deadline - now + 999) / 1000);
}

void CaptureCountdown::Tick() {
    const int left = SecondsLeft();
    if (left > 0) {
        if (left != shownSeconds) {
            shownSeconds = left;
            InvalidateRect(Handle(), nullptr, FALSE);
        }
        return;
    }
    KillTimer(Handle(), kTickTimer);
    ShowWindow(Handle(), SW_HIDE);
    DwmFlush(); // with composition, the next frame no longer holds the countdown
    settling = true;
    SetTimer(Handle(), kSettleTimer, kSettleMs, nullptr);
}

void CaptureCountdown::OnPaint() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client{};
    GetClientRect(Handle(), &client);
    SetBkColor(dc, look::kBackground);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    UniqueGdi<HBRUSH> frame(CreateSolidBrush(look::kAccent));
    FrameRect(dc, &client, frame.get());
    const std::wstring digits = std::to_wstring(shownSeconds);
    RECT digitArea{client.left, client.top, client.right, client.top + digitHeight};
    HGDIOBJ old = SelectObject(dc, font.get());
    SetTextColor(dc, look::kAccent);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, digits.c_str(), static_cast<int>(digits.size()), &digitArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT hintArea{client.left, digitArea.bottom, client.right, client.bottom};
    SelectObject(dc, hintFont.get());
    SetTextColor(dc, look::kText);
    DrawTextW(dc, CountdownCancelHintString.c_str(), static_cast<int>(CountdownCancelHintString.size()), &hintArea,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

LRESULT CaptureCountdown::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTickTimer && running && !settling) {
            Tick();
        } else if (wParam == kSettleTimer) {
            KillTimer(Handle(), kSettleTimer);
            if (running) {
                running = settling = false;
                PostMessageW(target, targetMessage, targetWParam, 0);
            }
        }
        return 0;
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
