#include "capture/ScrollingCapture.h"

#include <algorithm>
#include <cstring>

#include "capture/FrozenDesktop.h"
#include "platform/MessagePump.h"

namespace {
// A grab counts once a second one 30 ms later is the same, or after half a second of a screen that keeps changing.
constexpr DWORD kSettleGapMs = 30;
constexpr ULONGLONG kSettleLimitMs = 500;
// A window that does not answer a step within this is taken not to scroll.
constexpr UINT kStepTimeoutMs = 1000;
// Each step moves about this part of the rows between header and footer, so that two grabs share many rows.
constexpr int kStepShare = 3;
constexpr int kMostUnitsPerStep = 20;

bool SameBitmap(const Bitmap& a, const Bitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), static_cast<size_t>(a.Stride()) * static_cast<size_t>(a.Height())) == 0;
}

// The window with a vertical scroll bar at `at`: the one there or the nearest of its parents.
HWND ScrollBarWindowAt(POINT at) {
    for (HWND window = WindowFromPoint(at); window; window = GetAncestor(window, GA_PARENT)) {
        if (window == GetDesktopWindow())
            break;
        if (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL)
            return window;
    }
    return nullptr;
}

// The rectangle without the vertical scroll bar of the window being scrolled where the bar lies at its right: the
// bar's thumb moves with every step, and a stitched picture has no use for it. The bar lies right of the window's
// client area (the window's own scroll information cannot be read from another process under every system).
RECT WithoutScrollBar(const RECT& area, HWND scrolled) {
    if (!scrolled || (GetWindowLongW(scrolled, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR))
        return area;
    RECT client{};
    if (!GetClientRect(scrolled, &client))
        return area;
    MapWindowPoints(scrolled, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT trimmed = area;
    if (client.right > area.left && client.right < area.right)
        trimmed.right = client.right;
    return trimmed;
}

bool Inside(const RECT& area, POINT at) {
    return at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom;
}

// Where the pointer waits while the rectangle is grabbed: on the status window, or just outside the rectangle.
POINT OutsideOf(const RECT& area, HWND status) {
    RECT place{};
    if (status && IsWindowVisible(status) && GetWindowRect(status, &place))
        return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const POINT candidates[] = {
        {area.right, area.top}, {area.left - 1, area.top}, {area.left, area.bottom}, {area.left, area.top - 1}};
    for (const POINT& at : candidates)
        if (Inside(screen, at))
            return at;
    return POINT{area.right, area.bottom};
}
} // namespace

ScrollingCapture::ScrollingCapture() : status_(std::make_unique<ScrollStatusWindow>()) {}

ScrollingCapture::~ScrollingCapture() = default;

ScrollingOutcome ScrollingCapture::Run(const RECT& selected) {
    running_ = true;
    stopRequested_ = cancelRequested_ = buttonWasUp_ = false;
    grabs_ = 0;
    const POINT centre{selected.left + (selected.right - selected.left) / 2,
                       selected.top + (selected.bottom - selected.top) / 2};
    const RECT area = WithoutScrollBar(selected, ScrollBarWindowAt(centre));
    status_->ShowBeside(selected);
    // The pointer stays out of the grabs, and out of the content's way: what lies under it may change as it
    // scrolls past (a link's underline, a row's highlight), which no later grab would show again.
    POINT pointer{};
    const bool parked = GetCursorPos(&pointer) && Inside(selected, pointer);
    if (parked) {
        const POINT away = OutsideOf(selected, status_->Handle());
        SetCursorPos(away.x, away.y);
    }
    ScrollStitcher stitcher;
    const ScrollEnd end = StitchUntilTheEnd(stitcher, area, centre);
    if (parked)
        SetCursorPos(pointer.x, pointer.y);
    status_->Hide();
    running_ = false;

    ScrollingOutcome outcome;
    outcome.grabs = grabs_;
    outcome.end = cancelRequested_ ? ScrollEnd::Cancelled : end;
    if (cancelRequested_ || stitcher.Width() == 0)
        return outcome;
    outcome.picture = Bitmap::Create(stitcher.Width(), stitcher.Height());
    if (!outcome.picture) {
        outcome.end = ScrollEnd::NoMemory;
        return outcome;
    }
    stitcher.MoveInto(outcome.picture.Bits(), outcome.picture.Stride());
    return outcome;
}

ScrollEnd ScrollingCapture::StitchUntilTheEnd(ScrollStitcher& stitcher, const RECT& area, POINT at) {
    Bitmap first = SettledGrab(area);
    if (!first)
        return Halted() ? ScrollEnd::Stopped : ScrollEnd::NoMemory;
    stitcher.Begin(first.View());
    first.Release();
    status_->ShowHeight(stitcher.Height());
    Method method = Method::Wheel;
    int units = 1; // wheel notches or line-downs per step
    bool movedOnce = false;
    for (;;) {
        if (Halted() || Clicked())
            return ScrollEnd::Stopped;
        const bool stepped = Step(at, method, units);
        Bitmap next = stepped ? SettledGrab(area) : Bitmap{};
        if (stepped && !next)
            return Halted() ? ScrollEnd::Stopped : ScrollEnd::NoMemory;
        const StitchStep result = stepped ? stitcher.Add(next.View()) : StitchStep::NoMove;
        next.Release();
        switch (result) {
        case StitchStep::NoMove:
            if (movedOnce)
                return ScrollEnd::TheEnd;
            if (method == Method::LineDown)
                return ScrollEnd::NothingMoved;
            method = Method::LineDown; // the window ignores the wheel
            continue;
        case StitchStep::NoMatch:
            return ScrollEnd::ContentChanged;
        case StitchStep::LimitReached:
            status_->ShowHeight(stitcher.Height());
            return ScrollEnd::LimitReached;
        case StitchStep::Appended:
            break;
        }
        status_->ShowHeight(stitcher.Height());
        // The first move tells how far one unit goes: later steps move about a third of the moving rows.
        if (!movedOnce && stitcher.LastMove() > 0)
            units = std::clamp(stitcher.MovingRows() / kStepShare / stitcher.LastMove(), 1, kMostUnitsPerStep);
        movedOnce = true;
    }
}

Bitmap ScrollingCapture::SettledGrab(const RECT& area) {
    Bitmap last = CopyScreenRect(area);
    ++grabs_;
    const ULONGLONG deadline = GetTickCount64() + kSettleLimitMs;
    while (last) {
        if (!PumpMessagesFor(kSettleGapMs)) {
            cancelRequested_ = true; // the program is ending
            return {};
        }
        (void)Clicked();
        Bitmap next = CopyScreenRect(area);
        ++grabs_;
        if (!next || SameBitmap(last, next) || GetTickCount64() >= deadline)
            return next;
        last = std::move(next);
    }
    return last;
}

bool ScrollingCapture::Step(POINT at, Method method, int count) {
    HWND target = method == Method::Wheel ? WindowFromPoint(at) : ScrollBarWindowAt(at);
    if (!target)
        return false;
    // Sent rather than posted: once the call returns, the window has scrolled, and its repaint is asked for at once,
    // so the settling grabs see the new place and not the old one twice.
    DWORD_PTR answer = 0;
    for (int i = 0; i < count; ++i) {
        const bool answered =
            method == Method::Wheel
                ? SendMessageTimeoutW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                                      MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)), SMTO_ABORTIFHUNG,
                                      kStepTimeoutMs, &answer) != 0
                : SendMessageTimeoutW(target, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, SMTO_ABORTIFHUNG,
                                      kStepTimeoutMs, &answer) != 0;
        if (!answered)
            return false;
    }
    if (method == Method::LineDown)
        SendMessageTimeoutW(target, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0, SMTO_ABORTIFHUNG, kStepTimeoutMs,
                            &answer);
    RedrawWindow(GetAncestor(target, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

bool ScrollingCapture::Clicked() {
    // The press that started the capture (the tool bar's button) may still be down: only a press after a release
    // counts.
    if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
        buttonWasUp_ = true;
        return false;
    }
    if (buttonWasUp_)
        stopRequested_ = true;
    return stopRequested_;
}
