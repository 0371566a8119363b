// The WinHTTP transport under Wine against a loopback server that fails in the ways real servers do, and the GUI
// thread's message loop kept turning while a request waits.
#include <gtest/gtest.h>

#include "HttpTestServer.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "TestDriver.h"
#include "base/Texts.h"
#include "app/UploadFlow.h"
#include "history/ImageId.h"
#include "service/ReplyText.h"
#include "service/ServiceClient.h"
#include "service/WinHttpTransport.h"

namespace {
HttpPost MakePost(const std::wstring& url, unsigned readTimeoutMs = 3000) {
    HttpPost post;
    post.url = url;
    post.contentType = "multipart/form-data; boundary=b";
    post.body =
        std::make_shared<const std::string>("--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n--b--\r\n");
    post.connectTimeoutMs = 2000;
    post.readTimeoutMs = readTimeoutMs;
    return post;
}

// Runs `action` on the calling thread from a timer of its message loop, the way a tray click or a hotkey message
// reaches the program while a request waits.
class LoopTimer {
public:
    LoopTimer(UINT intervalMs, std::function<void()> action) : action_(std::move(action)) {
        current_ = this;
        id_ = SetTimer(nullptr, 0, intervalMs, &LoopTimer::Tick);
    }
    ~LoopTimer() {
        KillTimer(nullptr, id_);
        current_ = nullptr;
    }
    int ticks = 0;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) {
            ++current_->ticks;
            current_->action_();
        }
    }
    static inline LoopTimer* current_ = nullptr;
    UINT_PTR id_;
    std::function<void()> action_;
};

TEST(HttpTransport, PostsTheBodyAndReturnsTheReplyOfA2xxStatus) {
    HttpTestServer server;
    server.Set(HttpTestServer::Answer::Reply, 200, R"({"success":{"image_id":"1","text":"L"}})");
    WinHttpTransport transport(L"Glimmet/test");
    HttpPost post = MakePost(server.Url(L"/upload/delete/?x=1"));
    HttpAttempt attempt = transport.Post(post);
    EXPECT_TRUE(attempt.completed);
    EXPECT_EQ(attempt.body, R"({"success":{"image_id":"1","text":"L"}})");
    std::vector<HttpTestServer::Request> received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].head.substr(0, received[0].head.find("\r\n")), "POST /upload/delete/?x=1 HTTP/1.1");
    const std::string head = received[0].head + "\r\n";
    EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=b\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Glimmet/test\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Cookie"), std::string::npos);
    EXPECT_EQ(received[0].body, *post.body);
    EXPECT_EQ(transport.Running(), 0);
}

TEST(HttpTransport, TheReplysContentTypeComesWithItsBody) {
    HttpTestServer server;
    WinHttpTransport transport(L"Glimmet/test");
    server.Set(HttpTestServer::Answer::Reply, 200, "{}", "Content-Type: application/json; charset=windows-1251\r\n");
    EXPECT_EQ(transport.Post(MakePost(server.Url())).contentType, "application/json; charset=windows-1251");
    server.Set(HttpTestServer::Answer::Reply, 200, "{}");
    EXPECT_EQ(transport.Post(MakePost(server.Url())).contentType, "application/json");
}

TEST(ReplyText, WindowsCyrillicReadsAsTheSystemReadsCodePage1251) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = static_cast<char>(byte);
        wchar_t system = 0;
        ASSERT_EQ(MultiByteToWideChar(1251, 0, &c, 1, &system, 1), 1) << byte;
        EXPECT_EQ(ReplyText(std::string(1, c), "text/plain; charset=windows-1251"), std::wstring(1, system)) << byte;
    }
}

TEST(HttpTransport, BrokenAnswersAreFailedAttemptsAndOversizedRepliesUnreadable) {
    using Answer = HttpTestServer::Answer;
    struct Case {
        const char* what;
        Answer answer;
        int status;
        std::string body;
        std::string headers;
        bool completed;
        std::string expected;
    } cases[] = {
        {"HTTP error", Answer::Reply, 500, R"({"success":{}})", "", false, ""},
        {"not found", Answer::Reply, 404, "", "", false, ""},
        {"redirect, not followed", Answer::Reply, 302, "", "Location: /elsewhere\r\n", false, ""},
        {"closed mid-reply", Answer::Drop, 200, "", "", false, ""},
        {"closed before answering", Answer::CloseAtOnce, 200, "", "", false, ""},
        {"empty reply", Answer::Reply, 200, "", "", true, ""},
        {"reply at the limit", Answer::Reply, 200, std::string(1024, 'x'), "", true, std::string(1024, 'x')},
        {"reply over the limit", Answer::Reply, 200, std::string(5000, 'x'), "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTestServer server;
        server.Set(c.answer, c.status, c.body, c.headers);
        WinHttpTransport transport(L"Glimmet/test", 1024);
        HttpAttempt attempt = transport.Post(MakePost(server.Url(L"/upload/")));
        EXPECT_EQ(attempt.completed, c.completed);
        EXPECT_EQ(attempt.body, c.expected);
        EXPECT_EQ(server.Requests(), 1);
    }
}

TEST(HttpTransport, RefusedConnectionIsAFailedAttempt) {
    WinHttpTransport transport(L"Glimmet/test");
    HttpAttempt attempt =
        transport.Post(MakePost(L"http://127.0.0.1:" + std::to_wstring(HttpTestServer::ClosedPort()) + L"/"));
    EXPECT_FALSE(attempt.completed);
}

TEST(HttpTransport, StalledReplyTimesOutWhileTimersAndPostedMessagesKeepRunning) {
    HttpTestServer server;
    server.Set(HttpTestServer::Answer::Stall);
    WinHttpTransport transport(L"Glimmet/test");
    int handledMessages = 0;
    LoopTimer timer(20, [&] {
        // A message posted from inside the wait is dispatched by the wait, as hotkey actions are.
        PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE))
            ++handledMessages;
    });
    const ULONGLONG start = GetTickCount64();
    HttpAttempt attempt = transport.Post(MakePost(server.Url(), 1500));
    const ULONGLONG waited = GetTickCount64() - start;
    server.Release();
    EXPECT_FALSE(attempt.completed);
    EXPECT_GE(waited, 1400u) << "the read time-out ends the attempt, not an earlier failure";
    EXPECT_GE(timer.ticks, 10) << "timers fired during the " << waited << " ms wait";
    EXPECT_GE(handledMessages, 1);
}

TEST(HttpTransport, CancelEndsTheWaitingAttemptAndLaterOnesAreNotSent) {
    HttpTestServer server;
    server.Set(HttpTestServer::Answer::Stall);
    WinHttpTransport transport(L"Glimmet/test");
    int runningSeen = 0;
    LoopTimer timer(100, [&] {
        runningSeen = transport.Running();
        transport.CancelAll();
    });
    HttpAttempt attempt = transport.Post(MakePost(server.Url(), 30000));
    EXPECT_FALSE(attempt.completed);
    EXPECT_EQ(runningSeen, 1);
    EXPECT_EQ(transport.Running(), 0);
    EXPECT_TRUE(transport.Cancelled());
    server.Release();
    ASSERT_TRUE(testdriver::WaitFor([&] { return server.Requests() == 1; }, 5000));
    EXPECT_FALSE(transport.Post(MakePost(server.Url())).completed);
    // A fresh transport's post comes after it: the server takes one connection at a time, in the order they came.
    server.Set(HttpTestServer::Answer::Reply);
    WinHttpTransport after(L"Glimmet/test");
    EXPECT_TRUE(after.Post(MakePost(server.Url(L"/after"))).completed);
    EXPECT_EQ(server.Requests(), 2);
}

TEST(HttpTransport, QuitArrivingDuringTheWaitCancelsAndIsPassedOn) {
    HttpTestServer server;
    server.Set(HttpTestServer::Answer::Stall);
    WinHttpTransport transport(L"Glimmet/test");
    LoopTimer timer(100, [] { PostQuitMessage(3); });
    EXPECT_FALSE(transport.Post(MakePost(server.Url(), 30000)).completed);
    server.Release();
    EXPECT_TRUE(transport.Cancelled());
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST(HttpTransport, RequestStartedByAHandlerCompletesInsideTheOuterWait) {
    HttpTestServer outer, inner;
    outer.Set(HttpTestServer::Answer::Stall);
    inner.Set(HttpTestServer::Answer::Reply, 200, "inner");
    WinHttpTransport transport(L"Glimmet/test");
    std::optional<HttpAttempt> nested;
    int runningInside = 0;
    LoopTimer timer(100, [&] {
        if (nested)
            return;
        nested = HttpAttempt{};
        *nested = transport.Post(MakePost(inner.Url()));
        runningInside = transport.Running();
        outer.Release();
    });
    HttpAttempt attempt = transport.Post(MakePost(outer.Url(), 10000));
    ASSERT_TRUE(nested.has_value());
    EXPECT_TRUE(nested->completed);
    EXPECT_EQ(nested->body, "inner");
    EXPECT_EQ(runningInside, 1);     // the outer attempt, still waiting
    EXPECT_FALSE(attempt.completed); // the outer server closed its stalled connection
}

// The upload against a port nobody listens on: every attempt of every pass fails, and the user gets the default text.
class CountingTransport : public HttpTransport {
public:
    explicit CountingTransport(HttpTransport& inner) : inner_(inner) {}
    HttpAttempt Post(const HttpPost& post) override {
        ++posts;
        return inner_.Post(post);
    }
    int posts = 0;

private:
    HttpTransport& inner_;
};

class RecordingHost : public RequestIdentity,
                      public RequestPrompts,
                      public PictureFiles,
                      public UploadRecords,
                      public UploadProgress,
                      public UploadPrompts,
                      public ResendChannel {
public:
    std::wstring UserId() override { return L"0123456789ABCDEF"; }
    std::uint32_t NextUploadKey() override { return 1; }
    std::optional<std::string> ReadPicture(const std::wstring&) override { return std::string("\xFF\xD8\xFF\xD9"); }
    void DeletePicture(const std::wstring&) override { ++deleted; }
    Kept KeepForLater(const std::wstring& path, std::wstring& keptAt) override {
        keptAt = path;
        return Kept::Yes;
    }
    bool SetAsideRefused(const std::wstring&) override { return false; }
    void SendPass(const std::wstring&, const std::wstring&, const std::wstring&, const std::string&) override {}
    void CallAgainAfter(unsigned) override {}
    std::vector<std::wstring> WaitingPictures() const override { return {}; }
    void ShowNotice(const std::wstring&) override {}
    bool SetUploadInProgress(bool) override { return false; }
    void StartUploadAnimation() override {}
    void StopUploadAnimation() override {}
    bool AcceptsImageId(const std::wstring& imageId) override { return IsAcceptableImageId(imageId); }
    bool UploadAccepted(const AcceptedUpload&) override { return true; }
    bool ActionOnTheStack() const override { return false; }
    void ShowUploadResult(const std::wstring&) override {}
    void OpenWebAddress(const std::wstring&) override {}
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override {
        warnings.push_back(caption + L"|" + text);
    }
    std::vector<std::wstring> warnings;
    int deleted = 0;
};

TEST(HttpTransport, UploadToARefusingServiceMakesFifteenAttemptsThenShowsTheDefaultText) {
    WinHttpTransport winhttp(L"Glimmet/test");
    CountingTransport counting(winhttp);
    RecordingHost host;
    ServiceClient client(L"http://127.0.0.1:" + std::to_wstring(HttpTestServer::ClosedPort()), counting, host, host);
    UploadFlow upload(client, host, host, host, host, host, host);
    EXPECT_FALSE(upload.UploadPicture(L"C:\\shot.jpg"));
    EXPECT_EQ(counting.posts, 15);
    EXPECT_EQ(host.warnings, (std::vector<std::wstring>{UploadErrorCaptionString + L"|" + UploadFailedString}));
    EXPECT_EQ(host.deleted, 0) << "the picture stays in the outbox for a later upload";
}
} // namespace
