#include "HttpTestServer.h"

#include <ws2tcpip.h>

#include <cstdlib>

namespace {
struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

SOCKET ListenOnLoopback(int& port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(s, 16);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

void SendAll(SOCKET s, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}
} // namespace

HttpTestServer::HttpTestServer() {
    static WinsockUser winsock;
    release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

HttpTestServer::~HttpTestServer() {
    stopping_ = true;
    SetEvent(release_);
    closesocket(listener_);
    thread_.join();
    CloseHandle(release_);
}

void HttpTestServer::Set(Answer answer, int status, std::string body, std::string extraHeaders) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
    status_ = status;
    body_ = std::move(body);
    extraHeaders_ = std::move(extraHeaders);
}

std::wstring HttpTestServer::Url(const std::wstring& path) const {
    return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
}

void HttpTestServer::Release() {
    SetEvent(release_);
}

std::vector<HttpTestServer::Request> HttpTestServer::Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

int HttpTestServer::ClosedPort() {
    static WinsockUser winsock;
    int port = 0;
    SOCKET s = ListenOnLoopback(port);
    closesocket(s);
    return port;
}

void HttpTestServer::Serve() {
    while (!stopping_) {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        Handle(client);
        closesocket(client);
    }
}

void HttpTestServer::Handle(SOCKET client) {
    std::string data;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    size_t length = 0;
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + length) {
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const size_t at = data.find("Content-Length: ");
            length = at < headEnd ? std::strtoul(data.c_str() + at + 16, nullptr, 10) : 0;
        }
    }
    Answer answer;
    int status;
    std::string body, extra;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back({data.substr(0, headEnd), data.substr(headEnd + 4)});
        answer = answer_;
        status = status_;
        body = body_;
        extra = extraHeaders_;
    }
    ++requests_;
    switch (answer) {
    case Answer::Reply:
        // Extra headers that name a Content-Type replace the default one.
        SendAll(client,
                "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                    (extra.find("Content-Type:") == std::string::npos ? "\r\nContent-Type: application/json" : "") +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
                    "\r\n" + body);
        break;
    case Answer::Drop:
        SendAll(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n"
                        "{\"success\":{\"image_id\":");
        break;
    case Answer::CloseAtOnce:
        break;
    case Answer::Stall:
        WaitForSingleObject(release_, INFINITE);
        break;
    }
    shutdown(client, SD_BOTH);
}
