// Large uploads against the service executable: they wait on disk while they arrive, so that many at once leave its
// memory small, and a body declared over the limit is refused before it is read.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "RawConnection.h"
#include "ServiceTestSupport.h"

namespace {
// A valid JPEG of about `bytes`: a small picture with comment segments after its start marker.
std::string JpegOfAbout(std::size_t bytes, int shade) {
    std::string picture = MakeJpeg(64, 48, shade);
    std::string padding;
    while (padding.size() + picture.size() < bytes) {
        std::size_t length = std::min<std::size_t>(65535, bytes - picture.size() - padding.size());
        length = std::max<std::size_t>(length, 3);
        padding += "\xFF\xFE";
        padding += static_cast<char>(length >> 8);
        padding += static_cast<char>(length & 0xFF);
        padding.append(length - 2, static_cast<char>('a' + shade % 26));
    }
    return picture.substr(0, 2) + padding + picture.substr(2);
}

// The service's peak resident memory (VmHWM) in bytes, 0 when it cannot be read.
std::size_t PeakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

int PortOf(ChildService& child) {
    std::string line = child.FirstLine(std::chrono::seconds(20));
    std::smatch match;
    std::regex listening("glimmet-service: listening on http://127\\.0\\.0\\.1:([0-9]+) .*");
    return std::regex_match(line, match, listening) ? std::stoi(match[1]) : 0;
}
} // namespace

TEST(BigUploads, TwentyFourAtOnceLeaveTheServiceSmall) {
    TempDir data;
    ChildService child({"--port", "0", "--data", data.Path() + "/data", "--spool", data.Path()});
    int port = PortOf(child);
    ASSERT_GT(port, 0);
    const std::size_t before = PeakMemory(child.Pid());

    constexpr int kUploads = 24;
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(JpegOfAbout(std::size_t{30} << 20, i));

    std::vector<std::string> replies(kUploads);
    std::vector<std::thread> senders;
    for (int i = 0; i < kUploads; ++i)
        senders.emplace_back([&, i] {
            // Each its own key, so that none is taken for a repeat of another.
            std::string body = UploadForm(kUser, std::to_string(1000 + i), pictures[i % 3]).Body();
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(60));
            client.set_write_timeout(std::chrono::seconds(60));
            auto result = client.Post(
                "/upload/", body.size(),
                [&](size_t offset, size_t length, httplib::DataSink& sink) {
                    sink.write(body.data() + offset, std::min<size_t>(length, 1 << 20));
                    return true;
                },
                ClientForm::ContentType().c_str());
            replies[i] = result ? result->body : "no reply";
        });
    for (std::thread& sender : senders)
        sender.join();

    for (const std::string& reply : replies)
        EXPECT_TRUE(Json::parse(reply, nullptr, false).contains("success")) << reply.substr(0, 300);
    const std::size_t peak = PeakMemory(child.Pid());
    std::printf("service memory: %zu MB at start, %zu MB at the peak of %d uploads of 30 MiB\n", before >> 20,
                peak >> 20, kUploads);
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, std::size_t{200} << 20);

    // What was kept is what was sent.
    std::string id = Json::parse(replies[1], nullptr, false)["success"].value("image_id", "");
    httplib::Client client("127.0.0.1", port);
    auto image = client.Get(("/image/" + id + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->body == pictures[1]);
}

TEST(BigUploads, ABodyDeclaredOverTheLimitIsRefusedBeforeItIsRead) {
    TempDir data;
    ChildService child({"--port", "0", "--data", data.Path() + "/data", "--max-body", "1048576"});
    int port = PortOf(child);
    ASSERT_GT(port, 0);
    RawConnection connection(port);
    ASSERT_TRUE(connection.Connected());
    // A gibibyte announced, 64 KiB of it sent: the refusal comes without the rest.
    ASSERT_TRUE(
        connection.Send("POST /upload/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + ClientForm::ContentType() +
                        "\r\nContent-Length: 1073741824\r\n\r\n" + std::string(65536, 'x')));
    std::string received;
    EXPECT_TRUE(connection.ClosedByPeer(std::chrono::seconds(15), &received));
    EXPECT_EQ(received.rfind("HTTP/1.1 200 ", 0), 0u) << received;
    EXPECT_NE(received.find("Connection: close"), std::string::npos) << received;
    std::string body = received.substr(received.find("\r\n\r\n") + 4);
    EXPECT_EQ(ErrorCode(Json::parse(body, nullptr, false)), "too_large") << body;

    // The service goes on serving.
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}
