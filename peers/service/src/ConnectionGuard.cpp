#include "ConnectionGuard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "Tokens.h"

namespace {
thread_local ConnectionStream* tStream = nullptr;

std::string NumericAddress(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (address.ss_family == AF_INET) {
        auto v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    return text;
}

std::string SocketAddress(int socket, bool peer, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto where = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, where, &length) : getsockname(socket, where, &length)) != 0) {
        port = 0;
        return {};
    }
    return NumericAddress(address, port);
}
} // namespace

std::string PeerAddress(int socket) {
    int port = 0;
    return SocketAddress(socket, true, port);
}

bool ClientCounts::Exempt(const std::string& address) const {
    if (!limits_.limitLoopback && IsLoopbackPeer(address))
        return true;
    return std::find(limits_.exempt.begin(), limits_.exempt.end(), address) != limits_.exempt.end();
}

bool ClientCounts::Enter(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto count = open_.find(address);
    std::size_t open = count == open_.end() ? 0 : count->second;
    if (limits_.perClient != 0 && open >= limits_.perClient && !Exempt(address))
        return false;
    ++open_[address];
    return true;
}

void ClientCounts::Leave(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto count = open_.find(address);
    if (count != open_.end() && --count->second == 0)
        open_.erase(count);
}

std::size_t ClientCounts::OpenFrom(const std::string& address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto count = open_.find(address);
    return count == open_.end() ? 0 : count->second;
}

ConnectionStream::ConnectionStream(int socket, const ConnectionLimits& limits, const void* server, Stopping stopping)
    : socket_(socket), limits_(limits), server_(server), stopping_(stopping) {
    tStream = this;
}

ConnectionStream::~ConnectionStream() {
    tStream = nullptr;
}

bool ConnectionStream::Wait(short events, Clock::time_point deadline, std::chrono::milliseconds most) const {
    deadline = std::min(deadline, Clock::now() + most);
    for (;;) {
        if (stopping_(server_))
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready{socket_, events, 0};
        int got = poll(&ready, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (got > 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

bool ConnectionStream::NextRequest() {
    if (expired_)
        return false;
    if (begin_ == end_ && !Wait(POLLIN, Clock::time_point::max(), limits_.keepAlive))
        return false;
    deadline_ = Clock::now() + limits_.headerTime;
    return true;
}

void ConnectionStream::HeadersRead(bool hasBody, std::size_t bodyBytes) {
    if (!tStream)
        return;
    if (!hasBody) {
        tStream->deadline_ = Clock::time_point::max();
        return;
    }
    // A chunked body is held to the rate of a large one; the body limit ends it anyway.
    std::size_t bytes = bodyBytes != 0 ? bodyBytes : std::size_t{32} << 20;
    tStream->deadline_ = Clock::now() + tStream->limits_.headerTime +
                         std::chrono::milliseconds(bytes * 1000 / tStream->limits_.minBodyRate);
}

void ConnectionStream::BodyRead() {
    if (tStream)
        tStream->deadline_ = Clock::time_point::max();
}

void ConnectionStream::EndAfterReply() {
    if (tStream)
        tStream->endAfterReply_ = true;
}

bool ConnectionStream::is_readable() const {
    return begin_ < end_ || Wait(POLLIN, deadline_, limits_.readTime);
}

bool ConnectionStream::is_writable() const {
    return Wait(POLLOUT, Clock::time_point::max(), limits_.writeTime);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (begin_ == end_) {
        if (!Wait(POLLIN, deadline_, limits_.readTime)) {
            expired_ = true;
            return -1;
        }
        ssize_t got;
        do
            got = recv(socket_, buffer_, sizeof buffer_, 0);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got;
        // A client that writes a request's headers and its body apart (WinHTTP does) holds the body back until the
        // headers are acknowledged (Nagle); the kernel's delayed acknowledgement made that 40 ms. Linux clears quick
        // acknowledgements again by itself, so they are asked for after every read.
        int quick = 1;
        setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
    std::size_t n = std::min(size, end_ - begin_);
    std::copy(buffer_ + begin_, buffer_ + begin_ + n, ptr);
    begin_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!is_writable())
        return -1;
    ssize_t sent;
    do
        sent = send(socket_, ptr, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = SocketAddress(socket_, true, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = SocketAddress(socket_, false, port);
}
