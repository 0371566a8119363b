// The capture path under Wine on the display it runs on: freezing the desktop and showing the darkened overlay
// against a bare copy of the same virtual desktop, the cost of a selection redraw against a full repaint, and the
// storing paths of the Windows build. Prints figures and ratios; fails on nothing.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "SyntheticScreenshot.h"
#include "base/ImageCodecs.h"
#include "capture/Darkening.h"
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

RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The baseline: one BitBlt of the whole virtual desktop into a bitmap compatible with the screen.
double BareCopyMs() {
    RECT area = VirtualScreen();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right - area.left, area.bottom - area.top);
    HGDIOBJ old = SelectObject(memory, bitmap);
    auto start = Clock::now();
    BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    double ms = Ms(start, Clock::now());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ms;
}

// Times one capture's stages, then measures redraws on the shown overlay and cancels it.
struct Probe : CaptureObserver {
    TScreenCroper* overlay = nullptr;
    Clock::time_point start, frozen, painted;
    double selectionRedrawMs = 0, fullRepaintMs = 0;
    double smallNudgeMs = 0, largeNudgeMs = 0;
    bool measureRedraws = false;

    void DesktopFrozen() override { frozen = Clock::now(); }
    void OverlayPainted() override {
        painted = Clock::now();
        // Measure once the paint that reported has returned.
        PostMessageW(overlay->Handle(), WM_NULL, 0, 0);
        pending = true;
    }
    bool pending = false;

    void MeasureRedraws() {
        HWND window = overlay->Handle();
        constexpr int kMoves = 40;
        // A drawn selection of about 200 x 200 that the pointer keeps changing by a pixel. The pointer is put there
        // first, so that the magnifier (when shown) stays up while it does.
        SetCursorPos(1000, 600);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(1000, 600));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1000, 600));
        std::vector<double> moves, full;
        for (int i = 0; i < kMoves; ++i) {
            auto t0 = Clock::now();
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1200 + i % 2, 800 + i % 2));
            UpdateWindow(window);
            GdiFlush();
            moves.push_back(Ms(t0, Clock::now()));
        }
        for (int i = 0; i < 10; ++i) {
            auto t0 = Clock::now();
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
            GdiFlush();
            full.push_back(Ms(t0, Clock::now()));
        }
        selectionRedrawMs = Median(moves);
        fullRepaintMs = Median(full);
        SendMessageW(window, WM_CAPTURECHANGED, 0, 0);
        smallNudgeMs = NudgeMs(1000, 600, 1200, 800);
        RECT client{};
        GetClientRect(window, &client);
        largeNudgeMs = NudgeMs(20, 20, client.right * 3 / 4, client.bottom * 3 / 4);
    }

    // A selection drawn from one point to another and released, then moved right and left by the arrow keys: the
    // key, the repaint of the overlay and of the confirm panel that follows, until the screen shows it.
    double NudgeMs(int fromX, int fromY, int toX, int toY) {
        HWND window = overlay->Handle();
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, fromY));
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, toY));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::vector<double> keys;
        for (int i = 0; i < 20; ++i) {
            auto t0 = Clock::now();
            SendMessageW(window, WM_KEYDOWN, i % 2 ? VK_LEFT : VK_RIGHT, 0);
            RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            GdiFlush();
            keys.push_back(Ms(t0, Clock::now()));
        }
        return Median(keys);
    }
};

// The overlay's modal loop fetches the message the probe posted after the first paint: measure there, then cancel.
Probe* activeProbe = nullptr;
LRESULT CALLBACK MeasureWhenPainted(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && activeProbe && activeProbe->pending) {
        activeProbe->pending = false;
        activeProbe->MeasureRedraws();
        activeProbe->overlay->CancelCapture();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Row(const char* figure, double value, const char* unit, double baseline, const char* goal) {
    if (baseline > 0)
        std::printf("%-44s %10.2f %-3s %8.3f %8s\n", figure, value, unit, value / baseline, goal);
    else
        std::printf("%-44s %10.2f %-3s\n", figure, value, unit);
}

// The table's line of a figure, named with the desktop it was measured on.
void Line(const std::string& figure, const RECT& area, double value, const std::string& baseline, double baselineValue,
          const std::string& goal = "-") {
    const std::string name = figure + " (" + std::to_string(area.right - area.left) + "x" +
                             std::to_string(area.bottom - area.top) + " desktop)";
    if (baseline.empty())
        bench::Line(name, value, "ms", goal);
    else
        bench::Line(name, value, "ms", baseline, baselineValue, goal);
}
} // namespace

int wmain() {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const RECT area = VirtualScreen();
    std::printf("capture under Wine, virtual desktop %ldx%ld (median of runs)\n", area.right - area.left,
                area.bottom - area.top);
    std::printf("%-44s %10s %-3s %8s %8s\n", "figure", "value", "", "ratio", "goal");

    std::vector<double> bare, freeze, shown, redraw, full, aidedRedraw, smallNudge, largeNudge;
    for (int run = 0; run < 7; ++run)
        bare.push_back(BareCopyMs());
    TScreenCroper overlay(GetSpecialFolderPath(CSIDL_APPDATA));
    CaptureSettings settings;
    settings.cameraSound = false;
    settings.destination = CaptureDestination::Clipboard;
    // Runs 0-4 without the aiming aids (the selection alone), runs 5-9 with the magnifier and the size label.
    for (int run = 0; run < 10; ++run) {
        settings.aimingAids = run >= 5;
        Probe probe;
        probe.overlay = &overlay;
        overlay.SetObserver(&probe);
        activeProbe = &probe;
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &MeasureWhenPainted, nullptr, GetCurrentThreadId());
        probe.start = Clock::now();
        (void)overlay.CaptureRegion(settings, false);
        UnhookWindowsHookEx(hook);
        activeProbe = nullptr;
        overlay.SetObserver(nullptr);
        if (settings.aimingAids) {
            aidedRedraw.push_back(probe.selectionRedrawMs);
            smallNudge.push_back(probe.smallNudgeMs);
            largeNudge.push_back(probe.largeNudgeMs);
            continue;
        }
        freeze.push_back(Ms(probe.start, probe.frozen));
        shown.push_back(Ms(probe.start, probe.painted));
        redraw.push_back(probe.selectionRedrawMs);
        full.push_back(probe.fullRepaintMs);
    }
    settings.aimingAids = true;
    const double bareMs = Median(bare);
    Row("bare copy of the virtual desktop", bareMs, "ms", 0, "");
    {
        // Where the overlay's time goes: a fresh frame, and the darkening pass over it.
        std::vector<double> allocate, darken;
        for (int run = 0; run < 5; ++run) {
            auto t0 = Clock::now();
            Bitmap frame = Bitmap::Create(area.right - area.left, area.bottom - area.top);
            Bitmap dark = Bitmap::Create(frame.Width(), frame.Height());
            allocate.push_back(Ms(t0, Clock::now()) / 2);
            t0 = Clock::now();
            DarkenPixels(frame.View(), dark.Bits(), 89);
            darken.push_back(Ms(t0, Clock::now()));
        }
        Row("  of which: allocating one frame", Median(allocate), "ms", bareMs, "");
        Row("  of which: darkening pass", Median(darken), "ms", bareMs, "");
    }
    Row("freeze: request to frozen picture", Median(freeze), "ms", bareMs, "1.20");
    Row("overlay: request to darkened overlay painted", Median(shown), "ms", bareMs, "1.50");
    const double fullMs = Median(full);
    Row("full repaint of the overlay", fullMs, "ms", 0, "");
    Row("mouse move redrawing a 200x200 selection", Median(redraw), "ms", fullMs, "0.020");
    Line("freeze: request to frozen picture", area, Median(freeze), "bare copy of the virtual desktop", bareMs,
         "<= 1.20");
    Line("overlay: request to darkened overlay painted", area, Median(shown), "bare copy of the virtual desktop",
         bareMs, "<= 1.50");
    Line("mouse move redrawing a 200x200 selection", area, Median(redraw), "full repaint of the overlay", fullMs,
         "<= 0.020");
    Row("mouse move redrawing magnifier, size and selection", Median(aidedRedraw), "ms", Median(redraw), "2.00");
    Row("arrow key moving a 200x200 selection", Median(smallNudge), "ms", 0, "");
    Row("arrow key moving a 3/4-desktop selection", Median(largeNudge), "ms", 0, "");
    Line("mouse move redrawing the magnifier, the size and a 200x200 selection", area, Median(aidedRedraw),
         "the same move redrawing the selection alone", Median(redraw), "<= 2.00");
    Line("arrow key to the moved 200x200 selection on screen", area, Median(smallNudge), "", 0, "under 16.7 ms");
    Line("arrow key to the moved 3/4-desktop selection on screen", area, Median(largeNudge), "", 0, "under 16.7 ms");

    // Storing a 3840x2160 screenshot in the Windows build.
    const SyntheticScreenshot shot = MakeSyntheticScreenshot(3840, 2160);
    Bitmap picture = Bitmap::Create(shot.width, shot.height);
    std::copy(shot.bgrx.begin(), shot.bgrx.end(), picture.Bits());
    settings.destination = CaptureDestination::Desktop;
    for (int format = 0; format < 2; ++format) {
        settings.format = static_cast<ImageFormat>(format);
        std::vector<double> encodeOnly, whole;
        for (int run = 0; run < 3; ++run) {
            auto t0 = Clock::now();
            EncodedImage bytes = format == 0 ? EncodeJpeg(picture.View(), 95) : EncodePng(picture.View(), 7);
            encodeOnly.push_back(Ms(t0, Clock::now()));
            t0 = Clock::now();
            std::wstring path = overlay.SavePictureToFile(picture, settings).path;
            whole.push_back(Ms(t0, Clock::now()));
            DeleteFileW(path.c_str());
        }
        const double encode = Median(encodeOnly);
        Row(format == 0 ? "encode JPEG q95 3840x2160 (Windows build)" : "encode PNG level 7 3840x2160 (Windows build)",
            encode, "ms", 0, "");
        Row(format == 0 ? "store JPEG q95: picture to file" : "store PNG level 7: picture to file", Median(whole), "ms",
            encode, "");
        Line(format == 0 ? "store JPEG q95 3840x2160 (Windows build): picture to file"
                         : "store PNG level 7 3840x2160 (Windows build): picture to file",
             area, Median(whole), format == 0 ? "JPEG encode alone" : "PNG encode alone", encode);
    }
    return 0;
}
