// The whole scrolling capture under Wine: a 1280-wide page of 20,000 rows (a fixed header and footer around a
// 800-row view, scroll-page.exe from the end-to-end tests) scrolled by the wheel and stitched, against the sum of
// the screen copies it took. Most of the time is the settling: each step waits for two equal grabs 30 ms apart.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "BenchLine.h"
#include "PerformanceClock.h"
#include "ScrollPagePicture.h"
#include "TestDriver.h"
#include "capture/FrozenDesktop.h"
#include "capture/ScrollingCapture.h"

namespace {
constexpr int kLeft = 100, kTop = 80, kWidth = 1280, kHeader = 60, kView = 800, kFooter = 40;
constexpr int kPageRows = 20000;
constexpr int kPixelsPerNotch = 100;

bool Shows(int x, int y, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    const bool shown = GetPixel(screen, x, y) == colour;
    ReleaseDC(nullptr, screen);
    return shown;
}

// The rows of the stitched picture that are not the page's.
int WrongRows(const Bitmap& picture, const scroll_page::Layout& page) {
    int wrong = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const auto* row = reinterpret_cast<const DWORD*>(picture.Bits() + static_cast<size_t>(y) * picture.Stride());
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF c = scroll_page::WholeAt(page, x, y);
            const DWORD expected =
                (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
            if ((row[x] & 0xFFFFFF) != expected) {
                ++wrong;
                break;
            }
        }
    }
    return wrong;
}
} // namespace

int wmain() {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    scroll_page::Layout page;
    page.left = kLeft;
    page.top = kTop;
    page.width = kWidth;
    page.header = kHeader;
    page.view = kView;
    page.footer = kFooter;
    page.content = kPageRows - kHeader - kFooter;
    page.pixelsPerUnit = kPixelsPerNotch;
    testdriver::ChildProcess pageProcess;
    std::vector<std::wstring> args{L"wheel"};
    for (int number :
         {page.left, page.top, page.width, page.header, page.view, page.footer, page.content, page.pixelsPerUnit})
        args.push_back(std::to_wstring(number));
    if (!pageProcess.Start(testdriver::BesideThisExe(L"scroll-page.exe"), args)) {
        std::printf("scroll-page.exe did not start\n");
        return 1;
    }
    HWND window = testdriver::FindTopLevelWindow(scroll_page::kClassName, L"", 15000, pageProcess.Pid());
    RECT area{};
    if (!window || !GetClientRect(window, &area) ||
        !testdriver::WaitFor([&] { return Shows(kLeft + 5, kTop + 5, scroll_page::HeaderAt(5, 5)); }, 15000)) {
        std::printf("the page did not show\n");
        return 1;
    }
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);

    ScrollingCapture capture;
    PROCESS_MEMORY_COUNTERS before{};
    before.cb = sizeof before;
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    const double start = bench::NowMs();
    const ScrollingOutcome outcome = capture.Run(area);
    const double captureMs = bench::NowMs() - start;
    PROCESS_MEMORY_COUNTERS after{};
    after.cb = sizeof after;
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    pageProcess.Terminate(0);
    if (!outcome.picture) {
        std::printf("no picture\n");
        return 1;
    }
    const int wrong = WrongRows(outcome.picture, page);
    // The baseline: as many plain copies of the rectangle as the capture took.
    constexpr int kCopies = 20;
    const double copiesStart = bench::NowMs();
    for (int i = 0; i < kCopies; ++i)
        (void)CopyScreenRect(area);
    const double copyMs = (bench::NowMs() - copiesStart) / kCopies;
    std::printf("%dx%d stitched from %d grabs in %.0f ms (%s, %d rows wrong); one grab of %dx%d copies in %.2f ms\n",
                outcome.picture.Width(), outcome.picture.Height(), outcome.grabs, captureMs,
                outcome.end == ScrollEnd::TheEnd ? "to the end" : "ended early", wrong, kWidth,
                kHeader + kView + kFooter, copyMs);
    bench::Line("scrolling capture of a 1280x20000 page, 900-row view (Wine)", captureMs, "ms",
                "sum of its grabs' copies", copyMs * outcome.grabs, "-");
    const double pictureMb = static_cast<double>(outcome.picture.Stride()) * outcome.picture.Height() / 1048576.0;
    bench::Line("working set the capture adds at its peak, 1280x20000 (Wine)",
                static_cast<double>(after.PeakWorkingSetSize - before.WorkingSetSize) / 1048576.0, "MB",
                "the stitched picture", pictureMb, "-");
    bench::Line("commit the capture adds at its peak, 1280x20000 (Wine)",
                static_cast<double>(after.PeakPagefileUsage - before.PagefileUsage) / 1048576.0, "MB",
                "the stitched picture", pictureMb, "-");
    return 0;
}
