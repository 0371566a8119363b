// The reference service's sustained upload rate: 8 and 16 clients on their own threads post 200 KB screenshots, laid
// out by the client's own body builder, to the service running in this process on free loopback ports: on SQLite,
// then, when GLIMMET_BENCH_POSTGRES names a file with a PostgreSQL server's address (upload-bench.sh starts one), on
// PostgreSQL with the picture folder (one instance, one behind nginx, two behind nginx) and with the pictures in the
// database. Then, against the service executable: its peak memory while 24 uploads of 30 MiB arrive at once, and how
// soon it answers a page while 40 slow clients hold connections. Prints figures and ratios; fails on nothing.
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
#include <map>
#include <memory>

#include <httplib.h>
#include <libpq-fe.h>

#include "BenchLine.h"
#include "ChildProcess.h"
#include "FreePort.h"
#include "ProxyConfig.h"
#include "RawConnection.h"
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

// `kClients` clients posting uploads to 127.0.0.1:port for `duration`.
Figures Load(const std::string& what, int kClients, int port, const Uploads& uploads, Clock::duration duration) {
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
    std::printf("  %s, %d clients: %d accepted, %d failed in %.2f s: %.1f uploads/s; latency median %.1f ms, 90th"
                " percentile %.1f ms, worst %.1f ms\n",
                what.c_str(), kClients, accepted.load(), failed.load(), seconds, figures.uploadsPerSecond,
                figures.medianMs, all[all.size() * 9 / 10], all.back());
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

// The service's peak resident memory (VmHWM) in MB.
double PeakMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The service executable on a free port with a data folder in `dir`; its port, 0 when it did not start.
int StartChild(std::unique_ptr<ChildService>& child, const std::string& dir) {
    child = std::make_unique<ChildService>(
        std::vector<std::string>{"--port", "0", "--data", dir + "/data", "--spool", dir}, dir + "/service.log");
    std::string line = child->FirstLine(std::chrono::seconds(20));
    std::size_t colon = line.rfind(':', line.find(" (", 0));
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

// Service executables, each on a core of its own (taskset), on one database and, with `folder`, one picture folder:
// where the instances are the bottleneck, what a second one adds. Their ports; empty when one did not start.
std::vector<int> StartPinned(std::vector<std::unique_ptr<ChildProcess>>& children, int count,
                             const std::string& database, const std::string& folder, const std::string& dir) {
    std::vector<int> ports;
    const unsigned cores = std::thread::hardware_concurrency();
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> arguments = {
            "-c",    std::to_string(cores - 1 - static_cast<unsigned>(i)), GLIMMET_SERVICE_EXE, "--port", "0", "--db",
            database};
        if (!folder.empty()) {
            arguments.push_back("--pictures");
            arguments.push_back(folder);
        }
        children.push_back(std::make_unique<ChildProcess>("/usr/bin/taskset", arguments,
                                                          dir + "/pinned-" + std::to_string(i) + ".log"));
        std::string line = children.back()->FirstLine(std::chrono::seconds(20));
        std::size_t colon = line.rfind(':', line.find(" (", 0));
        if (colon == std::string::npos)
            return {};
        ports.push_back(std::atoi(line.c_str() + colon + 1));
    }
    return ports;
}

// 24 uploads of 30 MiB at once: the service's memory at the peak, and the time they took.
void BigUploads(const std::string& dir) {
    std::unique_ptr<ChildService> child;
    int port = StartChild(child, dir);
    if (port == 0)
        return;
    const double before = PeakMegabytes(child->Pid());
    // The screenshot with comment segments after its start marker that bring it to 30 MiB.
    int width = 0, height = 0;
    std::string jpeg = PictureOfAbout200KB(width, height);
    std::string padding;
    while (padding.size() + jpeg.size() < (std::size_t{30} << 20)) {
        padding += "\xFF\xFE\xFF\xFF";
        padding.append(65533, 'p');
    }
    jpeg = jpeg.substr(0, 2) + padding + jpeg.substr(2);
    const Uploads uploads(jpeg);
    std::vector<std::thread> senders;
    std::atomic<int> accepted{0};
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 24; ++i)
        senders.emplace_back([&, i] {
            const FormDataBody::Built body = uploads.Body(0, i);
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(120));
            client.set_write_timeout(std::chrono::seconds(120));
            httplib::Result result = client.Post("/upload/", body.body, body.contentType);
            if (result && result->body.find("\"success\"") != std::string::npos)
                ++accepted;
        });
    for (std::thread& sender : senders)
        sender.join();
    const double seconds = Ms(Clock::now() - start) / 1000;
    const double peak = PeakMegabytes(child->Pid());
    std::printf("  24 uploads of 30 MiB at once: %d accepted in %.2f s; service memory %.1f MB at start, %.1f MB at the"
                " peak\n",
                accepted.load(), seconds, before, peak);
    bench::Line("service memory at the peak of 24 uploads of 30 MiB at once (native)", peak, "MB", "at start", before,
                "under 200 MB");
    bench::Line("service: 24 uploads of 30 MiB at once (native)", 24 * 30 / seconds, "MiB/s");
}

// GET / while 40 clients of one address trickle their headers on connections of their own.
void SlowClients(const std::string& dir) {
    std::unique_ptr<ChildService> child;
    int port = StartChild(child, dir);
    if (port == 0)
        return;
    auto pageMs = [port] {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(5));
            const Clock::time_point sent = Clock::now();
            httplib::Result page = client.Get("/");
            times.push_back(page ? Ms(Clock::now() - sent) : 5000.0);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double alone = pageMs();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        (void)slow.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    const double held = pageMs();
    std::printf("  GET /, median of 20: %.2f ms alone, %.2f ms with 40 slow connections open\n", alone, held);
    bench::Line("service: GET / with 40 slow connections open, median (native)", held, "ms", "no slow connection",
                alone, "under 1000 ms");
}

int main() {
    // Every upload is stored: 3 s at about 5000 a second write some 3 GB to the temporary folder, removed at the end.
    const auto kDuration = std::chrono::seconds(3);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("glimmet-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);

    int width = 0, height = 0;
    const std::string jpeg = PictureOfAbout200KB(width, height);
    const Uploads body(jpeg);
    std::printf("Reference service, uploads of a %d x %d JPEG (%zu bytes, body %zu bytes) from 8 and 16 concurrent"
                " clients for %lld s each (%u cores)\n",
                width, height, jpeg.size(), body.Body(0, 0).body.size(), static_cast<long long>(kDuration.count()),
                std::thread::hardware_concurrency());

    const int kClientCounts[] = {8, 16};
    std::map<std::string, std::map<int, Figures>> figures; // by set-up, then clients
    for (int clients : kClientCounts) {
        ServiceOptions sqlite;
        sqlite.dataDir = (work / ("sqlite-" + std::to_string(clients))).string();
        Instances one({sqlite});
        figures["sqlite"][clients] = Load("SQLite, one instance", clients, one.Ports()[0], body, kDuration);
    }
    bench::Line("reference service: uploads of 200 KB from 8 clients (native)", figures["sqlite"][8].uploadsPerSecond,
                "uploads/s");
    bench::Line("reference service: latency per upload, median (native)", figures["sqlite"][8].medianMs, "ms");
    bench::Line("reference service: uploads of 200 KB from 16 clients (native)", figures["sqlite"][16].uploadsPerSecond,
                "uploads/s", "8 clients", figures["sqlite"][8].uploadsPerSecond);

    std::filesystem::create_directories(work / "big");
    BigUploads((work / "big").string());
    std::filesystem::create_directories(work / "slow");
    SlowClients((work / "slow").string());

    const char* serverFile = std::getenv("GLIMMET_BENCH_POSTGRES");
    std::string server;
    if (serverFile)
        std::getline(std::ifstream(serverFile), server);
    if (server.empty()) {
        std::printf("  no PostgreSQL server (GLIMMET_BENCH_POSTGRES): the PostgreSQL figures are left out\n");
        std::filesystem::remove_all(work);
        return 0;
    }
    // A fresh database (and picture folder) per measurement, so that each starts from empty tables.
    int round = 0;
    auto database = [&](bool folder) {
        std::string name = "glimmet_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++round);
        Administer(server, "CREATE DATABASE " + name);
        ServiceOptions options;
        options.database = server + "/" + name;
        if (folder)
            options.pictureFolder = (work / ("pictures-" + std::to_string(round))).string();
        return options;
    };
    auto dropDatabases = [&] {
        for (int r = 1; r <= round; ++r)
            Administer(server, "DROP DATABASE IF EXISTS glimmet_bench_" + std::to_string(::getpid()) + "_" +
                                   std::to_string(r) + " WITH (FORCE)");
    };
    auto behindProxy = [&](const char* what, int clients, const std::vector<int>& ports) {
        int proxyPort = FreePort();
        std::string dir = (work / ("nginx-" + std::to_string(++round))).string();
        std::filesystem::create_directories(dir);
        // Workers enough that the proxy is not what one measures.
        std::ofstream(dir + "/nginx.conf") << ProxyConfig(dir, proxyPort, ports, 4);
        ChildProcess proxy("/usr/sbin/nginx", {"-p", dir, "-c", dir + "/nginx.conf", "-e", dir + "/error.log"});
        httplib::Client probe("127.0.0.1", proxyPort);
        for (auto deadline = Clock::now() + std::chrono::seconds(20); !probe.Get("/") && Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        }
        Figures measured = Load(what, clients, proxyPort, body, kDuration);
        proxy.Signal(SIGTERM);
        proxy.Wait(std::chrono::seconds(20));
        return measured;
    };

    for (int clients : kClientCounts) {
        {
            Instances one({database(true)});
            figures["folder"][clients] =
                Load("PostgreSQL and the picture folder, one instance", clients, one.Ports()[0], body, kDuration);
        }
        {
            Instances one({database(true)});
            figures["folder-proxy"][clients] =
                behindProxy("PostgreSQL and the picture folder, one instance behind nginx", clients, one.Ports());
        }
        {
            ServiceOptions shared = database(true);
            Instances two({shared, shared});
            figures["folder-two"][clients] =
                behindProxy("PostgreSQL and the picture folder, two instances behind nginx", clients, two.Ports());
        }
        {
            Instances one({database(false)});
            figures["bytea"][clients] = Load("PostgreSQL with the pictures in the database, one instance", clients,
                                             one.Ports()[0], body, kDuration);
        }
    }
    // One and two instances of one core each behind nginx, 16 clients: on the folder and with the pictures in the
    // database.
    std::map<std::string, Figures> pinned;
    for (bool folder : {true, false})
        for (int count : {1, 2}) {
            ServiceOptions shared = database(folder);
            std::vector<std::unique_ptr<ChildProcess>> children;
            std::vector<int> ports = StartPinned(children, count, shared.database, shared.pictureFolder, work.string());
            if (ports.size() != static_cast<std::size_t>(count))
                continue;
            std::string what = std::string(folder ? "the picture folder" : "the pictures in the database") + ", " +
                               std::to_string(count) + (count == 1 ? " instance" : " instances") +
                               " of one core each behind nginx";
            pinned[std::string(folder ? "folder" : "bytea") + std::to_string(count)] =
                behindProxy(what.c_str(), 16, ports);
            for (auto& child : children) {
                child->Signal(SIGTERM);
                child->Wait(std::chrono::seconds(20));
            }
        }
    dropDatabases();
    std::filesystem::remove_all(work);

    for (int clients : kClientCounts) {
        const std::string n = " from " + std::to_string(clients) + " clients (native)";
        const Figures& sqlite = figures["sqlite"][clients];
        const Figures& folder = figures["folder"][clients];
        bench::Line("service on PostgreSQL and the picture folder, one instance: uploads" + n, folder.uploadsPerSecond,
                    "uploads/s", "SQLite, one instance", sqlite.uploadsPerSecond);
        bench::Line("service on PostgreSQL with the pictures in the database, one instance: uploads" + n,
                    figures["bytea"][clients].uploadsPerSecond, "uploads/s", "the picture folder, one instance",
                    folder.uploadsPerSecond);
        bench::Line("service on PostgreSQL and the picture folder, one instance behind nginx: uploads" + n,
                    figures["folder-proxy"][clients].uploadsPerSecond, "uploads/s", "one instance, direct",
                    folder.uploadsPerSecond);
        bench::Line("service on PostgreSQL and the picture folder, two instances behind nginx: uploads" + n,
                    figures["folder-two"][clients].uploadsPerSecond, "uploads/s", "one instance behind nginx",
                    figures["folder-proxy"][clients].uploadsPerSecond, ">= 1.6");
        bench::Line("service on PostgreSQL and the picture folder, two instances behind nginx: latency, median" + n,
                    figures["folder-two"][clients].medianMs, "ms", "one instance behind nginx",
                    figures["folder-proxy"][clients].medianMs);
    }
    for (const char* store : {"folder", "bytea"}) {
        const std::string name = store == std::string("folder") ? "the picture folder" : "the pictures in the database";
        bench::Line("service on PostgreSQL and " + name +
                        ", two instances of one core each behind nginx: uploads"
                        " from 16 clients (native)",
                    pinned[std::string(store) + "2"].uploadsPerSecond, "uploads/s", "one instance of one core",
                    pinned[std::string(store) + "1"].uploadsPerSecond, store == std::string("folder") ? ">= 1.6" : "-");
    }
    return 0;
}
