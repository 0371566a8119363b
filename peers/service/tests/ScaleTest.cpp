// Two service instances on one PostgreSQL database and one picture folder behind nginx (round robin, loopback only),
// 8 clients uploading 2,000 pictures while one instance is killed and started again midway. Afterwards every accepted
// upload's picture is there, byte for byte, the history check names none gone, the database holds one record per
// upload and no picture's bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "ChildProcess.h"
#include "FreePort.h"
#include "ProxyConfig.h"
#include "ServiceTestSupport.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPictures = 2000;
constexpr int kClients = 8;
constexpr int kKillAfter = kPictures / 2;

// Picture i: a small JPEG whose comment segment names it, so that no two are alike.
std::string ScalePicture(int i) {
    std::string jpeg = MakeJpeg(16 + i % 16, 12, i % 256);
    std::string text = "scale picture " + std::to_string(i);
    std::string segment = "\xFF\xFE";
    segment += static_cast<char>((text.size() + 2) >> 8);
    segment += static_cast<char>((text.size() + 2) & 0xFF);
    return jpeg.insert(2, segment + text);
}

std::string UserOf(int client) {
    char id[17];
    std::snprintf(id, sizeof id, "00000000000000%02X", client);
    return id;
}

bool WaitUntil(Clock::duration timeout, const std::function<bool()>& done) {
    for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (done())
            return true;
    return done();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(Scale, TwoInstancesBehindAProxyLoseNothingWhenOneDies) {
    ASSERT_TRUE(OnPostgres()) << "the scale test runs on the glimmet_postgres fixture";
    auto began = Clock::now();
    TempDir dir;
    TestDatabase database;
    std::set<int> distinctPorts;
    while (distinctPorts.size() < 3)
        distinctPorts.insert(FreePort());
    auto port = distinctPorts.begin();
    int proxyPort = *port++;
    std::vector<int> ports = {*port++, *port};
    std::string publicUrl = "http://127.0.0.1:" + std::to_string(proxyPort);
    auto startInstance = [&](size_t n) {
        auto child = std::make_unique<ChildService>(
            std::vector<std::string>{"--port", std::to_string(ports[n]), "--db", database.Url(), "--db-connections",
                                     "6", "--public-url", publicUrl, "--pictures", dir.Path() + "/pictures"},
            dir.Path() + "/service" + std::to_string(n) + ".log");
        return child;
    };
    // Both at once: they migrate the new database together.
    std::vector<std::unique_ptr<ChildService>> instances;
    instances.push_back(startInstance(0));
    instances.push_back(startInstance(1));
    for (auto& instance : instances)
        ASSERT_NE(instance->FirstLine(std::chrono::seconds(30)).find("listening on"), std::string::npos);

    std::ofstream(dir.Path() + "/nginx.conf") << ProxyConfig(dir.Path(), proxyPort, ports);
    ChildProcess proxy("/usr/sbin/nginx",
                       {"-p", dir.Path(), "-c", dir.Path() + "/nginx.conf", "-e", dir.Path() + "/error.log"});
    httplib::Client client("127.0.0.1", proxyPort);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(10));
    ASSERT_TRUE(WaitUntil(std::chrono::seconds(20), [&] { return static_cast<bool>(client.Get("/")); }))
        << ReadAll(dir.Path() + "/error.log");

    // The uploads, each sent up to 10 times with the same body like one pass of the client's attempts.
    std::vector<std::string> ids(kPictures);
    std::vector<int> owner(kPictures);
    std::atomic<int> next{0}, accepted{0}, attempts{0};
    std::mutex killMutex;
    std::condition_variable halfway;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", proxyPort);
            http.set_keep_alive(true);
            http.set_connection_timeout(std::chrono::seconds(2));
            http.set_read_timeout(std::chrono::seconds(10));
            for (int i = next++; i < kPictures; i = next++) {
                owner[i] = c;
                ClientForm form = UploadForm(UserOf(c), std::to_string(1000 + i), ScalePicture(i));
                for (int attempt = 0; attempt < 10 && ids[i].empty(); ++attempt) {
                    ++attempts;
                    auto result = http.Post("/upload/", form.Body(), ClientForm::ContentType().c_str());
                    if (!result || result->status != 200)
                        continue;
                    Json reply = Json::parse(result->body, nullptr, false);
                    if (reply.is_object() && reply.contains("success"))
                        ids[i] = reply["success"].value("image_id", "");
                }
                if (!ids[i].empty() && ++accepted == kKillAfter) {
                    { std::lock_guard<std::mutex> lock(killMutex); }
                    halfway.notify_one();
                }
            }
        });

    {
        std::unique_lock<std::mutex> lock(killMutex);
        EXPECT_TRUE(halfway.wait_for(lock, std::chrono::seconds(60), [&] { return accepted >= kKillAfter; }));
    }
    instances[0]->Signal(SIGKILL);
    EXPECT_EQ(instances[0]->Wait(std::chrono::seconds(10)), 128 + SIGKILL);
    int acceptedAtKill = accepted;
    instances[0] = startInstance(0);
    EXPECT_NE(instances[0]->FirstLine(std::chrono::seconds(30)).find("listening on"), std::string::npos);
    for (std::thread& c : clients)
        c.join();
    std::printf("%d of %d accepted in %d attempts; instance 0 killed at %d accepted\n", accepted.load(), kPictures,
                attempts.load(), acceptedAtKill);
    EXPECT_LT(acceptedAtKill, kPictures) << "the kill came after the uploads";

    // Every accepted upload: its own id, its bytes behind the proxy, and not gone for its owner.
    EXPECT_EQ(accepted, kPictures);
    std::map<int, std::vector<std::string>> byClient;
    std::set<std::string> distinct;
    for (int i = 0; i < kPictures; ++i) {
        if (ids[i].empty())
            continue;
        distinct.insert(ids[i]);
        auto image = client.Get(("/image/" + ids[i] + ".jpg").c_str());
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(image->status, 200) << i;
        EXPECT_TRUE(image->body == ScalePicture(i)) << "picture " << i << " (" << ids[i] << ") differs";
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(accepted));
    for (int c = 0; c < kClients; ++c) {
        std::vector<std::string> own;
        for (int i = 0; i < kPictures; ++i)
            if (!ids[i].empty() && owner[i] == c)
                own.push_back(ids[i]);
        auto check =
            client.Post("/upload/history/", HistoryForm(UserOf(c), own).Body(), ClientForm::ContentType().c_str());
        ASSERT_TRUE(check);
        EXPECT_EQ(check->body, "{\"image\":[]}") << UserOf(c);
    }
    // One record per accepted reply: no upload was stored twice by the attempts sent again.
    EXPECT_EQ(database.Query("SELECT count(*) FROM pictures"), std::to_string(accepted.load()));
    EXPECT_EQ(database.Query("SELECT count(*) FROM pictures WHERE image_file IS NOT NULL AND image IS NULL"),
              std::to_string(accepted.load()));

    // The restarted instance takes its share again behind the proxy.
    std::string restartedLog = dir.Path() + "/service0.log";
    size_t before = Count(ReadAll(restartedLog), " 200 ");
    EXPECT_TRUE(WaitUntil(std::chrono::seconds(15), [&] {
        client.Get("/");
        return Count(ReadAll(restartedLog), " 200 ") > before;
    }));
    std::printf("scale test: %.1f s; uploads the proxy sent again and the service answered with the earlier id: %zu\n",
                std::chrono::duration<double>(Clock::now() - began).count(),
                Count(ReadAll(restartedLog) + ReadAll(dir.Path() + "/service1.log"), "accepted again"));

    proxy.Signal(SIGTERM);
    EXPECT_EQ(proxy.Wait(std::chrono::seconds(20)), 0);
    for (auto& instance : instances) {
        instance->Signal(SIGTERM);
        EXPECT_EQ(instance->Wait(std::chrono::seconds(30)), 0);
    }
}

TEST(Scale, TheProxyPassesTheServicesOwnRefusalsAndNamesTheClient) {
    TempDir dir;
    ServiceOptions options = TestOptions();
    options.trustedProxies = {"127.0.0.1"};
    std::vector<std::unique_ptr<TestService>> services;
    std::vector<int> ports;
    for (int i = 0; i < 2; ++i) {
        services.push_back(std::make_unique<TestService>(options));
        ports.push_back(services.back()->Get().Port());
        // Both instances out of their store: the old proxy set-up made that its own 502 page.
        FailureSetting unavailable;
        std::string error;
        ASSERT_TRUE(ParseFailureSetting("history=http-error:503", unavailable, error)) << error;
        services.back()->Get().Modes().Apply(unavailable);
    }
    int proxyPort = FreePort();
    std::ofstream(dir.Path() + "/nginx.conf") << ProxyConfig(dir.Path(), proxyPort, ports);
    ChildProcess proxy("/usr/sbin/nginx",
                       {"-p", dir.Path(), "-c", dir.Path() + "/nginx.conf", "-e", dir.Path() + "/error.log"});
    httplib::Client client("127.0.0.1", proxyPort);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(10));
    ASSERT_TRUE(WaitUntil(std::chrono::seconds(20), [&] { return static_cast<bool>(client.Get("/")); }))
        << ReadAll(dir.Path() + "/error.log");

    for (int round = 0; round < 4; ++round) {
        auto history =
            client.Post("/upload/history/", HistoryForm(kUser, {"a"}).Body(), ClientForm::ContentType().c_str());
        ASSERT_TRUE(history);
        EXPECT_EQ(history->status, 503) << round;
        EXPECT_EQ(history->body, "HTTP error 503\n") << "the service's body, not the proxy's page";
    }
    auto tooLarge = client.Post("/upload/", UploadForm(kUser, kKey, std::string(33 << 20, 'x')).Body(),
                                ClientForm::ContentType().c_str());
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 200);
    EXPECT_EQ(tooLarge->body, kProxyTooLargeReply);
    EXPECT_EQ(ErrorCode(Json::parse(tooLarge->body, nullptr, false)), "too_large");

    // The instances see the client's address, not the proxy's: their admin endpoints refuse it. (The test's own
    // address is loopback, one of the trusted ones here, so it stands in for a client behind a further proxy.)
    auto admin = client.Get("/admin/state", {{"X-Forwarded-For", "203.0.113.7"}});
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->status, 403);
}
