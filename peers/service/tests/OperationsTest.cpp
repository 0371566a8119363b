#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServiceTestSupport.h"

namespace {
std::string Metric(const std::string& text, const std::string& name) {
    size_t at = text.find("\n" + name + " ");
    return at == std::string::npos ? std::string()
                                   : text.substr(at + name.size() + 2, text.find('\n', at + 1) - at - name.size() - 2);
}
} // namespace

TEST(Operations, HealthSaysWhetherTheStoreAnswersAndMetricsCountWhatWasAsked) {
    TestService service;
    auto health = service.Client()->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "{\"status\":\"ok\"}");
    std::string upload = UploadForm(kUser, kKey, MakeJpeg(32, 24)).Body();
    ASSERT_TRUE(service.Client()->Post("/upload/", upload, ClientForm::ContentType().c_str()));
    ASSERT_TRUE(service.Client()->Get("/file/nosuchpicture"));

    std::filesystem::remove_all(service.DataDir() + "/pictures");
    health = service.Client()->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_EQ(health->get_header_value("Retry-After"), "1");

    // The counts are taken just after each reply is sent: wait until the four requests before are in.
    // A fetch of the metrics that came too early counts itself in the histogram of the next.
    // Each request's thread counts it, so under load an earlier one may come in after a later one.
    auto allIn = [](const std::string& text) {
        for (const char* route : {"route=\"upload\",status=\"200\"", "route=\"page\",status=\"404\"",
                                  "route=\"health\",status=\"200\"", "route=\"health\",status=\"503\""})
            if (Metric(text, std::string("glimmet_requests_total{") + route + "}") != "1")
                return false;
        return true;
    };
    auto metrics = service.Client()->Get("/metrics");
    int earlyFetches = 0;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         metrics && !allIn(metrics->body) && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        metrics = service.Client()->Get("/metrics");
        ++earlyFetches;
    }
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& text = metrics->body;
    struct Case {
        std::string name;
        std::string value;
    } cases[] = {
        {"glimmet_requests_total{route=\"upload\",status=\"200\"}", "1"},
        {"glimmet_requests_total{route=\"health\",status=\"200\"}", "1"},
        {"glimmet_requests_total{route=\"health\",status=\"503\"}", "1"},
        {"glimmet_requests_total{route=\"page\",status=\"404\"}", "1"},
        {"glimmet_upload_bytes_total", std::to_string(upload.size())},
        {"glimmet_store_errors_total", "1"},
        {"glimmet_request_duration_seconds_count", std::to_string(4 + earlyFetches)},
        {"glimmet_request_duration_seconds_bucket{le=\"+Inf\"}", std::to_string(4 + earlyFetches)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Metric(text, c.name), c.value) << c.name << "\n" << text;
    EXPECT_NE(text.find("# TYPE glimmet_request_duration_seconds histogram"), std::string::npos);
}

TEST(CommandLine, ConfigFileSwitchesStandWhereItStands) {
    TempDir dir;
    std::string path = dir.Path() + "/service.conf";
    std::ofstream(path) << "# a comment\nport 9000\nadmin\n  max-body = 4096  # trailing\ntrusted-proxy 10.0.0.2\n"
                           "trusted-proxy 10.0.0.3\n\nstall-limit\t30\n";
    ServiceOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine({"--config", path, "--port", "9100"}, options, message), CommandLine::Run) << message;
    EXPECT_EQ(options.port, 9100) << "a later switch wins";
    EXPECT_TRUE(options.admin);
    EXPECT_EQ(options.maxBodyBytes, 4096u);
    EXPECT_EQ(options.stallSeconds, 30);
    EXPECT_EQ(options.trustedProxies, (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));

    struct Case {
        std::string text;
        const char* error;
    } cases[] = {{"port x\n", "--port takes"},
                 {"config other.conf\n", "cannot name another"},
                 {"colour red\n", "unknown switch"}};
    for (const Case& c : cases) {
        std::ofstream(path) << c.text;
        ServiceOptions ignored;
        EXPECT_EQ(ParseCommandLine({"--config=" + path}, ignored, message), CommandLine::Error) << c.text;
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
    }
    EXPECT_EQ(ParseCommandLine({"--config", dir.Path() + "/none"}, options, message), CommandLine::Error);
    EXPECT_NE(message.find("cannot read"), std::string::npos) << message;
}
