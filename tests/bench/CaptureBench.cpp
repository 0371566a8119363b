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
#include "capture/DrawingLayer.h"
#include "capture/DrawingTools.h"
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
    double penSegmentMs = 0, longPenSegmentMs = 0;
    double layerBytes = 0, layerFrameBytes = 0;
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
        MeasureLayerMemory(client.right * 3 / 4 - 20, client.bottom * 3 / 4 - 20);
        MeasurePen();
    }

    // The pointer first rests where no handle of the last selection is, so that the press starts a new one rather
    // than dragging a handle the last nudge left under the pointer.
    void DrawNewSelection(int fromX, int fromY, int toX, int toY) {
        HWND window = overlay->Handle();
        RECT client{};
        GetClientRect(window, &client);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(1, client.bottom - 1));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, fromY));
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, toY));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    // Every committed page of the process, private or mapped: Wine backs a DIB section with a mapping, which the
    // private-usage counter does not see.
    static double CommittedBytes() {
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

    // A 3/4-desktop selection: what the process holds more once the pen draws in it, against
    // one frame of the selection's size.
    void MeasureLayerMemory(int width, int height) {
        HWND window = overlay->Handle();
        DrawNewSelection(20, 20, 20 + width, 20 + height);
        SendMessageW(window, WM_KEYDOWN, 'P', 0);
        const double before = CommittedBytes();
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400));
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(403, 401));
        UpdateWindow(window);
        layerBytes = CommittedBytes() - before;
        layerFrameBytes = 4.0 * width * height;
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(403, 401));
        SendMessageW(window, WM_KEYDOWN, 'P', 0); // puts the pen down again
    }

    // A 200 x 200 selection drawn and released, the pen chosen, and the pointer moved a few pixels at a time with
    // the button down: each move to the new segment on screen, at the start of a stroke and after 10,000 points.
    void MeasurePen() {
        HWND window = overlay->Handle();
        DrawNewSelection(1000, 600, 1200, 800);
        SendMessageW(window, WM_KEYDOWN, 'P', 0);
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(1010, 610));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1010, 610));
        UpdateWindow(window);
        int step = 0;
        auto segments = [&] {
            std::vector<double> times;
            for (int i = 0; i < 40; ++i, ++step) {
                auto t0 = Clock::now();
                SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1010 + step % 180, 610 + (step / 180) % 180));
                UpdateWindow(window);
                GdiFlush();
                times.push_back(Ms(t0, Clock::now()));
            }
            return Median(times);
        };
        penSegmentMs = segments();
        for (int i = 0; i < 10000; ++i, ++step)
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1010 + step % 180, 610 + (step / 180) % 180));
        UpdateWindow(window);
        longPenSegmentMs = segments();
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(1010, 610));
    }

    // A selection drawn from one point to another and released, then moved right and left by the arrow keys: the
    // key, the repaint of the overlay and of the confirm panel that follows, until the screen shows it.
    double NudgeMs(int fromX, int fromY, int toX, int toY) {
        HWND window = overlay->Handle();
        DrawNewSelection(fromX, fromY, toX, toY);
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

// Ten each of rectangles, arrows, pen strokes and marker strokes, five texts and five pixelated areas spread over
// the picture, in the colours in turn; the blocks' means taken as the overlay takes them, when they are drawn.
std::vector<Shape> FiftyShapes(const Bitmap& picture) {
    std::vector<Shape> shapes;
    const PixelRect all{0, 0, picture.Width(), picture.Height()};
    for (int i = 0; i < 50; ++i) {
        const int x = 100 + (i % 10) * 360, y = 100 + (i / 10) * 400;
        Shape shape;
        shape.colour = DrawingColour(i);
        shape.clip = all;
        shape.width = 3;
        shape.points = {Point{x, y}, Point{x + 300, y + 250}};
        switch (i / 10) {
        case 0:
            shape.kind = ShapeKind::Rectangle;
            break;
        case 1:
            shape.kind = ShapeKind::Arrow;
            break;
        case 2:
        case 3:
            shape.kind = i / 10 == 2 ? ShapeKind::Pen : ShapeKind::Marker;
            shape.width = i / 10 == 2 ? 3 : 16;
            shape.points.clear();
            for (int p = 0; p < 100; ++p)
                shape.points.push_back(Point{x + p * 3, y + (p % 20) * 12});
            break;
        default:
            if (i % 2) {
                shape.kind = ShapeKind::Text;
                shape.text = L"Подпись к снимку";
                shape.fontHeight = 20;
                shape.textWidth = 300;
                shape.textHeight = 30;
                shape.lines = {TextLine{0, shape.text.size(), 290}};
                shape.lineHeight = 30;
            } else {
                shape.kind = ShapeKind::Pixelate;
                shape.width = 12;
                const Canvas canvas{picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), 0, 0};
                shape.blocks = PixelateMeans(canvas, PixelateArea(shape), shape.width);
            }
            break;
        }
        shapes.push_back(shape);
    }
    return shapes;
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
    std::vector<double> pen, longPen, aidedPen, layerBytes, layerFrame;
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
            aidedPen.push_back(probe.penSegmentMs);
            continue;
        }
        pen.push_back(probe.penSegmentMs);
        longPen.push_back(probe.longPenSegmentMs);
        layerBytes.push_back(probe.layerBytes);
        layerFrame.push_back(probe.layerFrameBytes);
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
    Row("pen segment in a 200x200 selection", Median(pen), "ms", Median(redraw), "2.00");
    Row("pen segment after 10000 points", Median(longPen), "ms", Median(redraw), "2.00");
    Row("pen segment with the magnifier", Median(aidedPen), "ms", Median(redraw), "2.00");
    Line("pen stroke segment in a 200x200 selection", area, Median(pen), "the mouse move redrawing the selection alone",
         Median(redraw), "<= 2.00");
    Line("pen stroke segment after 10000 points of the stroke", area, Median(longPen),
         "the mouse move redrawing the selection alone", Median(redraw), "<= 2.00");
    Line("pen stroke segment, magnifier shown", area, Median(aidedPen), "the mouse move redrawing the selection alone",
         Median(redraw), "<= 2.00");
    {
        const std::string name = "drawing layer of a 3/4-desktop selection, committed bytes (" +
                                 std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) +
                                 " desktop)";
        bench::Line(name, Median(layerBytes), "bytes", "one frame of the selection's size", Median(layerFrame),
                    "<= 1.01");
        std::printf("%-44s %10.0f %-5s %8.3f\n", "drawing layer, committed bytes", Median(layerBytes), "B",
                    Median(layerBytes) / Median(layerFrame));
    }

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

    // The same picture stored with 50 shapes drawn on it, against the plain store; both cut out a copy first, as
    // the overlay does, the one with shapes painting them as it copies.
    const std::vector<Shape> shapes = FiftyShapes(picture);
    for (int format = 0; format < 2; ++format) {
        settings.format = static_cast<ImageFormat>(format);
        std::vector<double> plain, drawn, cutPlain, cutWithShapes;
        for (int run = 0; run < 9; ++run) {
            // Each first in turn: the store just before leaves work behind (the file's write) that the next one meets.
            for (bool second : {false, true}) {
                const bool withShapes = second == (run % 2 == 0);
                auto t0 = Clock::now();
                Bitmap copy;
                if (withShapes) {
                    copy = CutOutWithShapes(picture, PixelRect{0, 0, picture.Width(), picture.Height()}, shapes);
                } else {
                    copy = Bitmap::Create(picture.Width(), picture.Height());
                    std::copy(picture.Bits(), picture.Bits() + static_cast<size_t>(picture.Stride()) * picture.Height(),
                              copy.Bits());
                }
                (withShapes ? cutWithShapes : cutPlain).push_back(Ms(t0, Clock::now()));
                std::wstring path = overlay.SavePictureToFile(copy, settings).path;
                (withShapes ? drawn : plain).push_back(Ms(t0, Clock::now()));
                DeleteFileW(path.c_str());
            }
        }
        const char* name =
            format == 0 ? "store JPEG q95 3840x2160 with 50 shapes" : "store PNG level 7 3840x2160 with 50 shapes";
        Row(name, Median(drawn), "ms", Median(plain), "1.10");
        Row("  of which: cutting out, with the shapes", Median(cutWithShapes), "ms", Median(cutPlain), "");
        Line(name, area, Median(drawn), "the plain store of the same picture", Median(plain), "<= 1.10");
    }
    return 0;
}
