// The reference service's sustained upload rate: 8 clients on their own threads post 200 KB screenshots, laid out
// by the client's own body builder, to the service running in this process on a free loopback port. Prints figures;
// fails on nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <httplib.h>

#include "BenchLine.h"
#include "Service.h"
#include "SyntheticScreenshot.h"
#include "base/ImageCodecs.h"
#include "service/ServiceRequests.h"

namespace {
using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The smallest synthetic screenshot (16:10) whose JPEG at quality 90 reaches 200 KB.
std::string PictureOfAbout200KB(int& width, int& height) {
    for (width = 320;; width += 16) {
        height = width * 10 / 16;
        const SyntheticScreenshot shot = MakeSyntheticScreenshot(width, height);
        const EncodedImage jpeg = EncodeJpeg(PixelView{shot.bgrx.data(), shot.width, shot.height, shot.width * 4}, 90);
        if (jpeg.size() >= 200 * 1024)
            return std::string(jpeg.begin(), jpeg.end());
    }
}
} // namespace

int main() {
    constexpr int kClients = 8;
    // Every upload is stored: 3 s at about 5000 a second write some 3 GB to the temporary folder, removed at the end.
    const auto kDuration = std::chrono::seconds(3);

    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("glimmet-load-bench-" + std::to_string(::getpid()));
    ServiceOptions options;
    options.port = 0;
    options.dataDir = data.string();
    Service service(options, [](const std::string&) {}); // no request log: it would cost more than the requests
    std::string error;
    if (!service.Bind(error)) {
        std::fprintf(stderr, "the service did not start: %s\n", error.c_str());
        return 1;
    }
    std::thread server([&] { service.Run(); });

    int width = 0, height = 0;
    const std::string jpeg = PictureOfAbout200KB(width, height);
    FormDataBody::Built body =
        UploadBody(L"0123456789ABCDEF", L"1804289383", L"Сохраненное изображение 2026-12-24_1-2-3.4.jpg", jpeg).Build();

    std::printf("Reference service, uploads of a %d x %d JPEG (%zu bytes, body %zu bytes) from %d concurrent clients "
                "for %lld s (%u cores)\n",
                width, height, jpeg.size(), body.body.size(), kClients, static_cast<long long>(kDuration.count()),
                std::thread::hardware_concurrency());

    std::atomic<int> accepted{0}, failed{0};
    std::vector<std::vector<double>> latencies(kClients);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", service.Port());
            client.set_keep_alive(true);
            client.set_read_timeout(std::chrono::seconds(30));
            while (Clock::now() - start < kDuration) {
                const Clock::time_point sent = Clock::now();
                httplib::Result result = client.Post("/upload/", body.body, body.contentType);
                latencies[c].push_back(Ms(Clock::now() - sent));
                if (result && result->status == 200 && result->body.find("\"success\"") != std::string::npos)
                    ++accepted;
                else
                    ++failed;
            }
        });
    for (std::thread& client : clients)
        client.join();
    const double seconds = Ms(Clock::now() - start) / 1000;

    std::vector<double> all;
    for (const std::vector<double>& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    std::printf("  %d accepted, %d failed in %.2f s: %.1f uploads/s sustained (%.1f MB/s of bodies)\n", accepted.load(),
                failed.load(), seconds, accepted / seconds,
                accepted * static_cast<double>(body.body.size()) / seconds / 1e6);
    std::printf("  latency per upload: median %.1f ms, 90th percentile %.1f ms, worst %.1f ms\n", all[all.size() / 2],
                all[all.size() * 9 / 10], all.back());
    bench::Line("reference service: uploads of 200 KB from 8 clients (native)", accepted / seconds, "uploads/s");
    bench::Line("reference service: latency per upload, median (native)", all[all.size() / 2], "ms");

    service.Stop();
    server.join();
    std::filesystem::remove_all(data);
    return 0;
}
