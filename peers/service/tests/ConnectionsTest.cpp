#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "ServiceTestSupport.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* kHalfRequest = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

// The start page once it answers `status`, or its last answer when that has not come within 5 s.
httplib::Response PageWhenStatus(TestService& service, int status) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    httplib::Response last;
    do {
        auto page = service.Client()->Get("/");
        if (page)
            last = *page;
    } while (last.status != status && Clock::now() < deadline);
    return last;
}
} // namespace

TEST(Connections, ManySlowClientsOfOneAddressHoldNobodyElse) {
    TestService service;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service.Get().Port()));
        ASSERT_TRUE(slow.back()->Connected());
        ASSERT_TRUE(slow.back()->Send(kHalfRequest));
    }
    Clock::time_point start = Clock::now();
    auto page = service.Client(std::chrono::seconds(1))->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST(Connections, HeadersAndBodiesThatComeTooSlowlyEndTheirConnection) {
    ServiceOptions options = TestOptions();
    options.headerSeconds = 1;
    options.minBodyRate = 1 << 20;
    TestService service(options);
    std::string upload = UploadForm(kUser, kKey, MakeJpeg(16, 16)).Body();
    struct Case {
        const char* what;
        std::string sent;
    } cases[] = {
        {"half the headers", kHalfRequest},
        {"half the body", "POST /upload/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + ClientForm::ContentType() +
                              "\r\nContent-Length: " + std::to_string(upload.size()) + "\r\n\r\n" +
                              upload.substr(0, upload.size() / 2)},
    };
    for (const Case& c : cases) {
        RawConnection connection(service.Get().Port());
        ASSERT_TRUE(connection.Send(c.sent)) << c.what;
        // The read wait alone would hold it for 10 s.
        Clock::time_point start = Clock::now();
        EXPECT_TRUE(connection.ClosedByPeer(std::chrono::seconds(6))) << c.what;
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900)) << c.what;
    }
    EXPECT_EQ(service.StoredPictures(), 0u);
    EXPECT_TRUE(service.Upload().size() > 0);
}

// A kept-alive connection is answered, then closed once it has been idle for the keep-alive time, long before the
// header wait (10 s) would end it.
TEST(Connections, AnIdleKeptAliveConnectionIsClosedAfterTheKeepAliveTime) {
    ServiceOptions options = TestOptions();
    options.keepAliveSeconds = 1;
    TestService service(options);
    RawConnection connection(service.Get().Port());
    ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    Clock::time_point start = Clock::now();
    std::string received;
    EXPECT_TRUE(connection.ClosedByPeer(std::chrono::seconds(6), &received));
    EXPECT_EQ(received.rfind("HTTP/1.1 200", 0), 0u) << received.substr(0, 80);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
}

TEST(Connections, OneAddressHasItsBoundUnlessLoopbackIsExempt) {
    struct Case {
        bool limitLoopback;
        int status;
    } cases[] = {{true, 429}, {false, 200}};
    for (const Case& c : cases) {
        ServiceOptions options = TestOptions();
        options.clientConnections = 3;
        options.limitLoopback = c.limitLoopback;
        TestService service(options);
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawConnection>(service.Get().Port()));
            ASSERT_TRUE(held.back()->Send(kHalfRequest));
        }
        // The held ones are counted once their threads have taken them; until then a fourth may still get in.
        httplib::Response page = PageWhenStatus(service, c.status);
        ASSERT_EQ(page.status, c.status) << c.limitLoopback;
        if (c.status == 200)
            continue;
        EXPECT_EQ(page.get_header_value("Retry-After"), "1");
        EXPECT_EQ(ErrorCode(Json::parse(page.body, nullptr, false)), "too_many_connections") << page.body;

        held.pop_back();
        EXPECT_EQ(PageWhenStatus(service, 200).status, 200) << "a connection that ended makes room";
    }
}

TEST(Connections, BehindATrustedProxyTheForwardedClientIsTheOneCheckedAndLogged) {
    struct Case {
        bool trusted;
        int adminStatus;
        const char* logged;
    } cases[] = {{true, 403, " 203.0.113.7 GET /admin/state 403"}, {false, 200, " 127.0.0.1 GET /admin/state 200"}};
    for (const Case& c : cases) {
        ServiceOptions options = TestOptions();
        if (c.trusted)
            options.trustedProxies = {"127.0.0.1"};
        TestService service(options);
        auto state = service.Client()->Get("/admin/state", {{"X-Forwarded-For", "203.0.113.7"}});
        ASSERT_TRUE(state);
        EXPECT_EQ(state->status, c.adminStatus) << c.trusted;
        // The logger runs just after the reply is sent: wait for the line.
        bool found = false;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             !found && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            for (const std::string& line : service.LogLines())
                found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
    }
}
