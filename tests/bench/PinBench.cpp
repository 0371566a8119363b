// Pins under Wine on the display it runs on: F on the overlay until the pin is shown, against the overlay's close
// alone; a wheel zoom step's repaint of a 1920x1080 pin against one full repaint of the overlay; and what a pin
// holds in memory against its picture's size. Prints figures and ratios; fails on nothing.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchLine.h"
#include "SyntheticScreenshot.h"
#include "capture/PinBoard.h"
#include "capture/ScreenCropper.h"
#include "platform/Bitmap.h"
#include "platform/Functions.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every committed page of the process, private or mapped: Wine backs a DIB section with a mapping.
double CommittedBytes() {
    double bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT)
            bytes += static_cast<double>(region.RegionSize);
        if (region.RegionSize == 0)
            break;
    }
    return bytes;
}

struct NoHandOff : PinHandOff {
    void UploadPinnedPicture(const Bitmap&) override {}
    CaptureSettings PinSaveSettings() const override { return {}; }
    bool PinUploadAllowed() const override { return false; }
};

BOOL CALLBACK AddPin(HWND window, LPARAM list) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == PinWindow::kClassName && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The pins of this thread.
std::vector<HWND> Pins() {
    std::vector<HWND> pins;
    EnumThreadWindows(GetCurrentThreadId(), &AddPin, reinterpret_cast<LPARAM>(&pins));
    return pins;
}

// On the overlay's first paint: a selection drawn, the overlay's full repaint timed, then the key that ends it.
struct Probe : CaptureObserver {
    TScreenCroper* overlay = nullptr;
    WPARAM key = 0;
    bool pending = false;
    double fullRepaintMs = 0;
    Clock::time_point keyAt;

    void OverlayPainted() override {
        PostMessageW(overlay->Handle(), WM_NULL, 0, 0);
        pending = true;
    }
    void Act() {
        HWND window = overlay->Handle();
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1100, 700));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(1100, 700));
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::vector<double> full;
        for (int i = 0; i < 10; ++i) {
            auto t0 = Clock::now();
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            GdiFlush();
            full.push_back(Ms(t0, Clock::now()));
        }
        fullRepaintMs = Median(full);
        keyAt = Clock::now();
        SendMessageW(window, WM_KEYDOWN, key, 0);
    }
};

Probe* activeProbe = nullptr;
LRESULT CALLBACK ActWhenPainted(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && activeProbe && activeProbe->pending) {
        activeProbe->pending = false;
        activeProbe->Act();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A wheel step on the pin, until its repaint is done.
double WheelStepMs(HWND pin, int delta) {
    RECT r{};
    GetWindowRect(pin, &r);
    auto t0 = Clock::now();
    SendMessageW(pin, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(r.left + 500, r.top + 300));
    UpdateWindow(pin);
    GdiFlush();
    return Ms(t0, Clock::now());
}
} // namespace

int wmain() {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    std::printf("pins under Wine, screen %dx%d (median of runs)\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    TScreenCroper overlay(GetSpecialFolderPath(CSIDL_APPDATA));
    NoHandOff handOff;
    PinBoard board(handOff, PictureFolders{});
    CaptureSettings settings;
    settings.cameraSound = false;
    settings.destination = CaptureDestination::Clipboard;

    // F against Esc on the same selection, taken in turns.
    std::vector<double> toPin, toClose, overlayRepaint;
    for (int run = 0; run < 10; ++run) {
        Probe probe;
        probe.overlay = &overlay;
        probe.key = run % 2 ? VK_ESCAPE : 'F';
        overlay.SetObserver(&probe);
        activeProbe = &probe;
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &ActWhenPainted, nullptr, GetCurrentThreadId());
        const CaptureResult result = overlay.CaptureRegion(settings, false);
        if (result.pinned)
            board.Pin(result.pinned, Point{result.pinLeft, result.pinTop});
        GdiFlush();
        const double ms = Ms(probe.keyAt, Clock::now());
        UnhookWindowsHookEx(hook);
        activeProbe = nullptr;
        overlay.SetObserver(nullptr);
        overlayRepaint.push_back(probe.fullRepaintMs);
        (probe.key == 'F' ? toPin : toClose).push_back(ms);
        for (HWND pin : Pins())
            SendMessageW(pin, WM_CLOSE, 0, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    const double pinMs = Median(toPin), closeMs = Median(toClose), overlayMs = Median(overlayRepaint);
    std::printf("F to the pin shown (1000x600 selection)   %8.2f ms, the overlay's close alone %8.2f ms: %.2fx\n",
                pinMs, closeMs, pinMs / closeMs);
    bench::Line("F to the pin shown, 1000x600 selection (Wine)", pinMs, "ms", "the overlay's close alone (Esc)",
                closeMs);

    // A 1920x1080 pin: its memory, then wheel steps between 110 % and 120 % (sharp) and 80 % and 90 % (smooth).
    constexpr int kWidth = 1920, kHeight = 1080;
    const SyntheticScreenshot shot = MakeSyntheticScreenshot(kWidth, kHeight);
    const double before = CommittedBytes();
    auto picture = std::make_shared<Bitmap>(Bitmap::Create(kWidth, kHeight));
    std::memcpy(picture->Bits(), shot.bgrx.data(), shot.bgrx.size());
    board.Pin(std::move(picture), Point{0, 0});
    const std::vector<HWND> pins = Pins();
    if (pins.empty()) {
        std::printf("no pin was shown\n");
        return 1;
    }
    HWND pin = pins.back();
    const double held = CommittedBytes() - before;
    const double pictureBytes = 4.0 * kWidth * kHeight;
    std::vector<double> sharp, smooth;
    WheelStepMs(pin, WHEEL_DELTA); // 110 %
    for (int i = 0; i < 10; ++i)
        sharp.push_back(WheelStepMs(pin, i % 2 ? -WHEEL_DELTA : WHEEL_DELTA));
    WheelStepMs(pin, -3 * WHEEL_DELTA); // 80 % after the last step back to 110 %
    for (int i = 0; i < 10; ++i)
        smooth.push_back(WheelStepMs(pin, i % 2 ? -WHEEL_DELTA : WHEEL_DELTA));
    const double sharpMs = Median(sharp), smoothMs = Median(smooth);
    SendMessageW(pin, WM_CLOSE, 0, 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    const double left = CommittedBytes() - before;

    std::printf("wheel step of a 1920x1080 pin, 110-120 %%  %8.2f ms, 80-90 %% %8.2f ms; the overlay's full repaint "
                "%8.2f ms\n",
                sharpMs, smoothMs, overlayMs);
    std::printf("a 1920x1080 pin holds %.1f MiB for a picture of %.1f MiB (%.2fx); %.1f MiB left after it closed\n",
                held / 1048576, pictureBytes / 1048576, held / pictureBytes, left / 1048576);
    bench::Line("wheel zoom step of a 1920x1080 pin, 110-120 % (Wine)", sharpMs, "ms",
                "one full repaint of the overlay", overlayMs);
    bench::Line("wheel zoom step of a 1920x1080 pin, 80-90 % smooth (Wine)", smoothMs, "ms",
                "one full repaint of the overlay", overlayMs);
    bench::Line("committed memory of a 1920x1080 pin (Wine)", held, "bytes", "its picture's pixels", pictureBytes,
                "<= 1.20");
    return 0;
}
