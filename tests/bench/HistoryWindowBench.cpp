// The history window with a long history, driven from outside like a user: the shipped Glimmet.exe beside this
// program, 10,000 records with their preview files, and a service whose check answers at once (history-bench.sh).
// Prints the time from the tray click to the first screen of entries, the memory the open window adds, and the cost
// of scrolling one screen against a full repaint of the list. Fails on nothing.
// Usage: glimmet_history_window_bench.exe SERVICE_URL [RECORDS]
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "PerformanceClock.h"
#include "SampleJpeg.h"
#include "TestDriver.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr UINT kPartCentreMessage = WM_APP + 40;
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr int kSelectedCountId = 202;
constexpr int kCheckBoxPart = 1;
constexpr DWORD kTimeoutMs = 120000;
constexpr int kOpenRuns = 3;
constexpr int kScrollScreens = 20;

using bench::NowMs;

std::wstring AppData() {
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE);
    return path;
}

void StoreText(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Records a minute apart, each with the same preview file, as the program stores them.
void Seed(const std::wstring& service, int records) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    StoreText(kKeyPath, L"ServiceUrl", service);
    StoreText(kKeyPath, L"UserID", L"0123456789ABCDEF");
    const std::wstring pictures = AppData() + L"\\Glimmet\\History";
    CreateDirectoryW((AppData() + L"\\Glimmet").c_str(), nullptr);
    CreateDirectoryW(pictures.c_str(), nullptr);
    for (int i = 0; i < records; ++i) {
        const double time = 46000.0 + i / 1440.0;
        unsigned long long bits = 0;
        std::memcpy(&bits, &time, sizeof bits);
        const std::wstring path = kKeyPath + L"\\History\\" + std::to_wstring(bits);
        const std::wstring id = L"bench" + std::to_wstring(100000 + i);
        const std::wstring preview = pictures + L"\\" + id + L".jpg";
        StoreText(path, L"ImageID", id);
        StoreText(path, L"URL", service + L"/file/" + id);
        StoreText(path, L"Key", std::to_wstring(1000000 + i));
        StoreText(path, L"PreviewPicturePath", preview);
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"UploadTime", REG_BINARY, &time, sizeof time);
        HANDLE file = CreateFileW(preview.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, e2e::kSampleJpeg, sizeof e2e::kSampleJpeg, &written, nullptr);
        CloseHandle(file);
    }
}

// Under Wine the private bytes of another process read 0; the commit charge (PagefileUsage) is filled in.
double PrivateMegabytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
        return -1;
    const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
    std::printf("  (memory: private %.1f MB, commit %.1f MB, working set %.1f MB)\n", counters.PrivateUsage / 1048576.0,
                counters.PagefileUsage / 1048576.0, counters.WorkingSetSize / 1048576.0);
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

HWND ShowingForm(DWORD pid) {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
        if (w.className == L"THistoryForm" && w.visible)
            return w.hwnd;
    return nullptr;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// From the click to a shown window whose count names every record and whose top entry has been painted.
double OpenHistory(HWND main, DWORD pid, int records, HWND& form) {
    const std::wstring count = L"Выделено: 0/" + std::to_wstring(records);
    const double start = NowMs();
    testdriver::Post(main, kTrayIconMessage, 0, WM_LBUTTONUP);
    testdriver::WaitFor(
        [&] {
            form = ShowingForm(pid);
            if (!form || testdriver::CaptionOf(GetDlgItem(form, kSelectedCountId)) != count)
                return false;
            HWND box = FindWindowExW(form, nullptr, L"THistoryScrollBox", nullptr);
            return testdriver::Send(box, kPartCentreMessage, 0, kCheckBoxPart).value_or(-1) != -1;
        },
        kTimeoutMs);
    return NowMs() - start;
}

void CloseHistory(HWND form, DWORD pid) {
    testdriver::Post(form, WM_CLOSE);
    testdriver::WaitFor([&] { return ShowingForm(pid) == nullptr; }, kTimeoutMs);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: glimmet_history_window_bench SERVICE_URL [RECORDS]\n");
        return 2;
    }
    const std::wstring service = argv[1];
    const int records = argc > 2 ? _wtoi(argv[2]) : 10000;

    double start = NowMs();
    Seed(service, records);
    std::printf("seeding %d records with previews: %.0f ms\n", records, NowMs() - start);

    testdriver::ChildProcess program;
    start = NowMs();
    if (!program.Start(testdriver::BesideThisExe(L"Glimmet.exe"))) {
        std::printf("bench: Glimmet.exe did not start\n");
        return 1;
    }
    HWND main = testdriver::FindTopLevelWindow(L"TMainForm", L"Glimmet: программа для создания снимков экрана",
                                               kTimeoutMs, program.Pid());
    WaitForInputIdle(program.Handle(), kTimeoutMs);
    testdriver::Send(main, WM_NULL, 0, 0, kTimeoutMs);
    std::printf("program start with %d records (read once, orphan sweep): %.0f ms\n", records, NowMs() - start);

    const double before = PrivateMegabytes(program.Handle());
    std::vector<double> opens;
    HWND form = nullptr;
    double added = 0;
    for (int run = 0; run < kOpenRuns; ++run) {
        opens.push_back(OpenHistory(main, program.Pid(), records, form));
        if (run == 0)
            added = PrivateMegabytes(program.Handle()) - before;
        if (run + 1 < kOpenRuns)
            CloseHistory(form, program.Pid());
    }
    std::printf("tray click to the first screen of %d entries: median %.0f ms of %d (first %.0f ms; goal under 500 ms)"
                "\n",
                records, Median(opens), kOpenRuns, opens[0]);
    std::printf("private memory the open window adds: %.1f MB (before %.1f MB; goal under 40 MB)\n", added, before);
    const std::string recordText = std::to_string(records);
    bench::Line("tray click to the first screen of " + recordText + " entries (Wine)", Median(opens), "ms",
                "under 500 ms");
    bench::Line("memory the open window adds, " + recordText + " entries (Wine, commit)", added, "MB", "under 40 MB");

    // One screen down at a time, painted at once, against a full repaint of the same list.
    HWND box = FindWindowExW(form, nullptr, L"THistoryScrollBox", nullptr);
    std::vector<double> scrolls, repaints;
    for (int screen = 0; screen < kScrollScreens; ++screen) {
        start = NowMs();
        testdriver::Send(box, WM_VSCROLL, SB_PAGEDOWN);
        UpdateWindow(box);
        testdriver::Send(box, WM_NULL);
        scrolls.push_back(NowMs() - start);
        start = NowMs();
        InvalidateRect(box, nullptr, FALSE);
        UpdateWindow(box);
        testdriver::Send(box, WM_NULL);
        repaints.push_back(NowMs() - start);
    }
    const double scroll = Median(scrolls);
    const double repaint = Median(repaints);
    std::printf("scrolling one screen: median %.2f ms, a full repaint of the list %.2f ms: %.2fx\n", scroll, repaint,
                repaint > 0 ? scroll / repaint : 0);
    bench::Line("history window: one screen scrolled, new previews decoded (Wine)", scroll, "ms",
                "full repaint of the list", repaint);
    std::printf("private memory after %d screens of previews: %.1f MB\n", kScrollScreens,
                PrivateMegabytes(program.Handle()));
    CloseHistory(form, program.Pid());

    // A change made outside the program makes the next click read the storage again.
    StoreText(kKeyPath + L"\\History", L"", L"");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), L"");
    const double reread = OpenHistory(main, program.Pid(), records, form);
    std::printf("tray click after an outside change of the history (all %d records read again): %.0f ms\n", records,
                reread);
    bench::Line("tray click after an outside change, all " + recordText + " records read again (Wine)", reread, "ms",
                "tray click, records held", Median(opens));

    testdriver::Post(main, kExitRequestMessage);
    if (!program.WaitForExit(kTimeoutMs))
        program.Terminate();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    return 0;
}
