// A one-connection-at-a-time HTTP server on 127.0.0.1 for the transport's tests: it reads each request whole and
// answers the way it is told, including the broken ways real servers fail.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HttpTestServer {
public:
    enum class Answer {
        Reply,       // status `status`, `body`, with its Content-Length
        Drop,        // headers announcing 64 bytes, 23 of them, then the connection closes
        CloseAtOnce, // the connection closes before any answer
        Stall,       // no answer until Release() or the server ends
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // extraHeaders: whole header lines, each ending in CRLF; a Content-Type among them replaces the default one.
    void Set(Answer answer, int status = 200, std::string body = {}, std::string extraHeaders = {});
    int Port() const { return port_; }
    std::wstring Url(const std::wstring& path = L"/") const;
    // Ends the current and every later stall.
    void Release();

    int Requests() const { return requests_; }
    // The requests received so far, each as its header block and its body.
    struct Request {
        std::string head;
        std::string body;
    };
    std::vector<Request> Received();

    // A loopback port on which nothing listens.
    static int ClosedPort();

private:
    void Serve();
    void Handle(SOCKET client);

    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    HANDLE release_ = nullptr;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    Answer answer_ = Answer::Reply;
    int status_ = 200;
    std::string body_;
    std::string extraHeaders_;
    std::vector<Request> received_;
};
