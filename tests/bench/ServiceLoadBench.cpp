// The reference service's sustained upload rate: 8 clients on their own threads post 200 KB screenshots, laid out
// by the client's own body builder, to the service running in this process on free loopback ports: on SQLite, then,
// when GLIMMET_BENCH_POSTGRES names a file with a PostgreSQL server's address (upload-bench.sh starts one), on
// PostgreSQL with one instance, one behind nginx and two behind nginx. Prints figures and ratios; fails on nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <fstream>
#include <memory>

#include <httplib.h>
#include <libpq-fe.h>

#include "BenchLine.h"
#include "ChildProcess.h"
#include "FreePort.h"
#include "ProxyConfig.h"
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

struct Figures {
    double uploadsPerSecond = 0;
    double medianMs = 0;
};

// The upload body of the client's own builder, with a key of its own per request: the service takes the same body
// sent again for a repeat of one upload and would store nothing.
class Uploads {
public:
    explicit Uploads(std::string jpeg) : jpeg_(std::move(jpeg)) {}
    FormDataBody::Built Body(int client, int n) const {
        return UploadBody(L"0123456789ABCDEF", std::to_wstring(client * 100000000 + n),
                          L"Сохраненное изображение 2026-12-24_1-2-3.4.jpg", jpeg_)
            .Build();
    }

private:
    std::string jpeg_;
};

// 8 clients posting uploads to 127.0.0.1:port for `duration`.
Figures Load(const char* what, int port, const Uploads& uploads, Clock::duration duration) {
    constexpr int kClients = 8;
    std::atomic<int> accepted{0}, failed{0};
    std::vector<std::vector<double>> latencies(kClients);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(std::chrono::seconds(30));
            for (int n = 0; Clock::now() - start < duration; ++n) {
                const FormDataBody::Built body = uploads.Body(c, n);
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
    Figures figures{accepted / seconds, all[all.size() / 2]};
    std::printf("  %s: %d accepted, %d failed in %.2f s: %.1f uploads/s; latency median %.1f ms, 90th percentile"
                " %.1f ms, worst %.1f ms\n",
                what, accepted.load(), failed.load(), seconds, figures.uploadsPerSecond, figures.medianMs,
                all[all.size() * 9 / 10], all.back());
    return figures;
}

// Service instances in this process on free ports, stopped by the destructor.
class Instances {
public:
    explicit Instances(std::vector<ServiceOptions> options) {
        for (ServiceOptions& o : options) {
            o.port = 0;
            services_.push_back(std::make_unique<Service>(o, [](const std::string&) {})); // no request log: it
            std::string error;                                                            // costs more than a request
            if (!services_.back()->Bind(error)) {
                std::fprintf(stderr, "the service did not start: %s\n", error.c_str());
                std::exit(1);
            }
            threads_.emplace_back([service = services_.back().get()] { service->Run(); });
        }
    }
    ~Instances() {
        for (auto& service : services_)
            service->Stop();
        for (std::thread& thread : threads_)
            thread.join();
    }
    std::vector<int> Ports() const {
        std::vector<int> ports;
        for (const auto& service : services_)
            ports.push_back(service->Port());
        return ports;
    }

private:
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<std::thread> threads_;
};

// Runs one statement on the server's maintenance database.
bool Administer(const std::string& server, const std::string& sql) {
    PGconn* connection = PQconnectdb((server + "/postgres").c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(connection));
    PQclear(result);
    PQfinish(connection);
    return ok;
}

} // namespace

int main() {
    // Every upload is stored: 3 s at about 5000 a second write some 3 GB to the temporary folder, removed at the end.
    const auto kDuration = std::chrono::seconds(3);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("glimmet-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);

    int width = 0, height = 0;
    const std::string jpeg = PictureOfAbout200KB(width, height);
    const Uploads body(jpeg);
    std::printf("Reference service, uploads of a %d x %d JPEG (%zu bytes, body %zu bytes) from 8 concurrent clients "
                "for %lld s each (%u cores)\n",
                width, height, jpeg.size(), body.Body(0, 0).body.size(), static_cast<long long>(kDuration.count()),
                std::thread::hardware_concurrency());

    ServiceOptions sqlite;
    sqlite.dataDir = (work / "sqlite").string();
    Figures embedded;
    {
        Instances one({sqlite});
        embedded = Load("SQLite, one instance", one.Ports()[0], body, kDuration);
    }
    bench::Line("reference service: uploads of 200 KB from 8 clients (native)", embedded.uploadsPerSecond, "uploads/s");
    bench::Line("reference service: latency per upload, median (native)", embedded.medianMs, "ms");

    const char* serverFile = std::getenv("GLIMMET_BENCH_POSTGRES");
    std::string server;
    if (serverFile)
        std::getline(std::ifstream(serverFile), server);
    if (server.empty()) {
        std::printf("  no PostgreSQL server (GLIMMET_BENCH_POSTGRES): the PostgreSQL figures are left out\n");
        std::filesystem::remove_all(work);
        return 0;
    }
    // A fresh database per measurement, so that each starts from empty tables.
    int round = 0;
    auto database = [&] {
        std::string name = "glimmet_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++round);
        Administer(server, "CREATE DATABASE " + name);
        ServiceOptions options;
        options.database = server + "/" + name;
        return options;
    };
    auto dropDatabases = [&] {
        for (int r = 1; r <= round; ++r)
            Administer(server, "DROP DATABASE IF EXISTS glimmet_bench_" + std::to_string(::getpid()) + "_" +
                                   std::to_string(r) + " WITH (FORCE)");
    };
    auto behindProxy = [&](const char* what, const std::vector<int>& ports) {
        int proxyPort = FreePort();
        std::string dir = (work / ("nginx-" + std::to_string(ports.size()))).string();
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/nginx.conf") << ProxyConfig(dir, proxyPort, ports);
        ChildProcess proxy("/usr/sbin/nginx", {"-p", dir, "-c", dir + "/nginx.conf", "-e", dir + "/error.log"});
        httplib::Client probe("127.0.0.1", proxyPort);
        for (auto deadline = Clock::now() + std::chrono::seconds(20); !probe.Get("/") && Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        }
        Figures figures = Load(what, proxyPort, body, kDuration);
        proxy.Signal(SIGTERM);
        proxy.Wait(std::chrono::seconds(20));
        return figures;
    };

    Figures direct, proxiedOne, proxiedTwo;
    {
        Instances one({database()});
        direct = Load("PostgreSQL, one instance", one.Ports()[0], body, kDuration);
    }
    {
        Instances one({database()});
        proxiedOne = behindProxy("PostgreSQL, one instance behind nginx", one.Ports());
    }
    {
        ServiceOptions shared = database();
        Instances two({shared, shared});
        proxiedTwo = behindProxy("PostgreSQL, two instances behind nginx", two.Ports());
    }
    dropDatabases();
    std::filesystem::remove_all(work);

    const char* sqliteName = "SQLite, one instance";
    bench::Line("service on PostgreSQL, one instance: uploads of 200 KB from 8 clients (native)",
                direct.uploadsPerSecond, "uploads/s", sqliteName, embedded.uploadsPerSecond);
    bench::Line("service on PostgreSQL, one instance: latency per upload, median (native)", direct.medianMs, "ms",
                sqliteName, embedded.medianMs);
    bench::Line("service on PostgreSQL, one instance behind nginx: uploads (native)", proxiedOne.uploadsPerSecond,
                "uploads/s", "one instance, direct", direct.uploadsPerSecond);
    bench::Line("service on PostgreSQL, two instances behind nginx: uploads (native)", proxiedTwo.uploadsPerSecond,
                "uploads/s", "one instance behind nginx", proxiedOne.uploadsPerSecond);
    bench::Line("service on PostgreSQL, two instances behind nginx: latency, median (native)", proxiedTwo.medianMs,
                "ms", "one instance behind nginx", proxiedOne.medianMs);
    return 0;
}
