#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <regex>

#include "ChildProcess.h"
#include "ServiceTestSupport.h"

TEST(Process, ServesUntilTerminatedEvenWithARequestStalled) {
    TempDir data;
    ChildService child({"--port", "0", "--data", data.Path() + "/data", "--stall"});
    std::string line = child.FirstLine(std::chrono::seconds(20));
    std::smatch match;
    std::regex listening("glimmet-service: listening on http://127\\.0\\.0\\.1:([0-9]+) .*");
    ASSERT_TRUE(std::regex_match(line, match, listening)) << line;
    int port = std::stoi(match[1]);

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::milliseconds(300));
    auto help = client.Get("/help/?ver=1.2.3.4&UserID=0123456789ABCDEF&affid=00000000&affsid=00000000");
    ASSERT_TRUE(help);
    EXPECT_NE(help->body.find("1.2.3.4"), std::string::npos);
    EXPECT_FALSE(
        client.Post("/upload/", UploadForm(kUser, kKey, MakeJpeg(8, 8)).Body(), ClientForm::ContentType().c_str()));
    auto admin = client.Get("/admin/state");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->status, 404);

    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 0);
    std::string log = child.Errors();
    EXPECT_NE(log.find("GET /help/ 200"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /upload/ 200"), std::string::npos) << log;
    EXPECT_NE(log.find(" stall"), std::string::npos) << log;
}

TEST(Process, StartUpFailuresEndWithAReason) {
    TestService running;
    TempDir data;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* error;
    } cases[] = {
        {{"--port", std::to_string(running.Get().Port()), "--data", data.Path()}, 1, "cannot listen"},
        {{"--port", "0", "--data", "/proc/no/such/folder"}, 1, "cannot create"},
        {{"--port", "x"}, 2, "--port takes"},
        {{"--fail", "upload=explode"}, 2, "unknown reply"},
    };
    for (const Case& c : cases) {
        ChildService child(c.arguments);
        EXPECT_EQ(child.Wait(std::chrono::seconds(20)), c.exitCode) << c.arguments[1];
        std::string errors = child.Errors();
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}
