// The upload client under Wine: how late timer ticks and posted messages run on the GUI thread while a request
// waits for a server that never answers (against the same thread idle in its message loop), and the time to build
// and send a 4K screenshot's JPEG to the reference service (tests/bench/upload-bench.sh compares it with curl posting
// the same file in the same run), and how the times of many small uploads spread: a connection that waits for a
// delayed acknowledgement between the request's writes shows as a tail of about 40 ms. Prints figures; fails on
// nothing.
//
// Usage: glimmet_upload_bench.exe SERVICE_URL JPEG_PATH [RUNS]
//   writes the 4K JPEG to JPEG_PATH (for curl), then prints the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "HttpTestServer.h"
#include "SyntheticScreenshot.h"
#include "base/ImageCodecs.h"
#include "service/ServiceRequests.h"
#include "service/WinHttpTransport.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr UINT kProbeMessage = WM_APP + 1;
constexpr UINT kTickMs = 10;

// Timer ticks and posted messages on this thread: how much later than due each one runs.
struct Probe {
    Clock::time_point lastTick{};
    double worstTickGapMs = 0;
    double worstMessageDelayMs = 0;
    int ticks = 0;
    HWND window = nullptr;

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (probe && message == WM_TIMER) {
            const Clock::time_point now = Clock::now();
            if (probe->ticks > 0)
                probe->worstTickGapMs = std::max(probe->worstTickGapMs, Ms(now - probe->lastTick));
            probe->lastTick = now;
            ++probe->ticks;
            // Posted now, handled when the loop comes round again: its delay is the loop's latency.
            auto* sent = new Clock::time_point(now);
            PostMessageW(hwnd, kProbeMessage, 0, reinterpret_cast<LPARAM>(sent));
            return 0;
        }
        if (probe && message == kProbeMessage) {
            std::unique_ptr<Clock::time_point> sent(reinterpret_cast<Clock::time_point*>(lParam));
            probe->worstMessageDelayMs = std::max(probe->worstMessageDelayMs, Ms(Clock::now() - *sent));
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void Start() {
        lastTick = Clock::time_point{};
        worstTickGapMs = worstMessageDelayMs = 0;
        ticks = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetUploadBenchProbe";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(window, 1, kTickMs, nullptr);
    }
    void Stop() {
        KillTimer(window, 1);
        MSG message;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        DestroyWindow(window);
    }
};

void Report(const char* what, const Probe& probe, double seconds) {
    std::printf("  %-44s %6d ticks in %.1f s, worst tick gap %6.1f ms, worst posted-message delay %6.1f ms\n", what,
                probe.ticks, seconds, probe.worstTickGapMs, probe.worstMessageDelayMs);
}

void Responsiveness() {
    std::printf("GUI thread while a request waits (timer every %u ms; goal: worst delay under 50 ms)\n", kTickMs);
    Probe idle;
    idle.Start();
    const Clock::time_point idleStart = Clock::now();
    MSG message;
    while (Clock::now() - idleStart < std::chrono::seconds(5)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    idle.Stop();
    Report("baseline: idle message loop, 5 s", idle, Ms(Clock::now() - idleStart) / 1000);

    HttpTestServer server;
    server.Set(HttpTestServer::Answer::Stall);
    WinHttpTransport transport(L"Glimmet/bench");
    HttpPost post;
    post.url = server.Url(L"/upload/");
    post.contentType = "multipart/form-data; boundary=b";
    post.body = std::make_shared<const std::string>("--b--\r\n");
    post.connectTimeoutMs = 2000;
    post.readTimeoutMs = 5000;
    Probe waiting;
    waiting.Start();
    const Clock::time_point start = Clock::now();
    const HttpAttempt attempt = transport.Post(post);
    const double seconds = Ms(Clock::now() - start) / 1000;
    waiting.Stop();
    server.Release();
    Report("request stalled until its 5 s read time-out", waiting, seconds);
    bench::Line("GUI thread, worst timer tick gap while a request stalls (Wine)", waiting.worstTickGapMs, "ms",
                "the same, idle message loop", idle.worstTickGapMs, "under 50 ms");
    bench::Line("GUI thread, worst posted-message delay while a request stalls (Wine)", waiting.worstMessageDelayMs,
                "ms", "the same, idle message loop", idle.worstMessageDelayMs, "under 50 ms");
    std::printf("  (the attempt %s)\n", attempt.completed ? "completed?!" : "failed, as it should");
}

void FourKUpload(const std::wstring& serviceUrl, const std::wstring& jpegPath, int runs) {
    const SyntheticScreenshot shot = MakeSyntheticScreenshot(3840, 2160);
    const EncodedImage jpeg = EncodeJpeg(PixelView{shot.bgrx.data(), shot.width, shot.height, shot.width * 4}, 95);
    {
        std::ofstream file(jpegPath.c_str(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    const std::string bytes(jpeg.begin(), jpeg.end());
    std::printf("\n4K screenshot JPEG (3840 x 2160, quality 95): %zu bytes, %d uploads to %ls\n", bytes.size(), runs,
                serviceUrl.c_str());
    WinHttpTransport transport(L"Glimmet/bench");
    const TransportSettings settings = SettingsFor(ServiceRequest::Upload);
    std::vector<double> buildMs, totalMs;
    int accepted = 0;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        FormDataBody body = UploadBody(L"0123456789ABCDEF", KeyText(static_cast<std::uint32_t>(run + 1)),
                                       L"Сохраненное изображение 2026-12-24_1-2-3.4.jpg", bytes);
        FormDataBody::Built built = body.Build();
        const Clock::time_point built_at = Clock::now();
        HttpPost post;
        post.url = serviceUrl + L"/upload/";
        post.contentType = std::move(built.contentType);
        post.body = std::make_shared<const std::string>(std::move(built.body));
        post.connectTimeoutMs = settings.connectTimeoutMs;
        post.readTimeoutMs = settings.readTimeoutMs;
        const HttpAttempt attempt = transport.Post(post);
        const Clock::time_point end = Clock::now();
        accepted += attempt.completed && attempt.body.find("\"success\"") != std::string::npos;
        buildMs.push_back(Ms(built_at - start));
        totalMs.push_back(Ms(end - start));
    }
    std::printf("  client: build body median %.1f ms; build and send median %.1f ms, best %.1f ms (%d of %d "
                "accepted)\n",
                Median(buildMs), Median(totalMs), *std::min_element(totalMs.begin(), totalMs.end()), accepted, runs);
    std::printf("CLIENT_MEDIAN_MS %.3f\n", Median(totalMs));
}
// 100 uploads of a small screenshot on one transport: their median, 90th percentile and worst time, and how many took
// 30 ms or more.
void SmallUploads(const std::wstring& serviceUrl) {
    const SyntheticScreenshot shot = MakeSyntheticScreenshot(320, 200);
    const EncodedImage jpeg = EncodeJpeg(PixelView{shot.bgrx.data(), shot.width, shot.height, shot.width * 4}, 90);
    const std::string bytes(jpeg.begin(), jpeg.end());
    WinHttpTransport transport(L"Glimmet/bench");
    const TransportSettings settings = SettingsFor(ServiceRequest::Upload);
    constexpr int kRuns = 100;
    std::vector<double> totalMs;
    for (int run = 0; run < kRuns; ++run) {
        FormDataBody::Built built = UploadBody(L"0123456789ABCDEF", KeyText(static_cast<std::uint32_t>(run + 1000)),
                                               L"Сохраненное изображение 2026-12-24_1-2-3.4.jpg", bytes)
                                        .Build();
        HttpPost post;
        post.url = serviceUrl + L"/upload/";
        post.contentType = std::move(built.contentType);
        post.body = std::make_shared<const std::string>(std::move(built.body));
        post.connectTimeoutMs = settings.connectTimeoutMs;
        post.readTimeoutMs = settings.readTimeoutMs;
        const Clock::time_point start = Clock::now();
        (void)transport.Post(post);
        totalMs.push_back(Ms(Clock::now() - start));
    }
    std::sort(totalMs.begin(), totalMs.end());
    const long slow = std::count_if(totalMs.begin(), totalMs.end(), [](double ms) { return ms >= 30; });
    std::printf(
        "\n%d uploads of a %zu-byte JPEG: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms; %ld took 30 ms"
        " or more\n",
        kRuns, bytes.size(), totalMs[kRuns / 2], totalMs[kRuns * 9 / 10], totalMs.back(), slow);
    bench::Line("small upload (" + std::to_string(bytes.size() / 1024) + " KB), 90th percentile of 100 (Wine)",
                totalMs[kRuns * 9 / 10], "ms", "median", totalMs[kRuns / 2]);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: glimmet_upload_bench SERVICE_URL JPEG_PATH [RUNS]\n");
        return 2;
    }
    Responsiveness();
    FourKUpload(argv[1], argv[2], argc > 3 ? _wtoi(argv[3]) : 15);
    SmallUploads(argv[1]);
    return 0;
}
