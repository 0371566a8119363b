#pragma once
// What keeps slow and numerous clients from holding the service: a bound on the open connections of one address,
// and a connection stream whose reads meet deadlines for a request's headers and its body. A connection that misses
// one is closed; every connection has a thread of its own, so a slow one holds nobody else's.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

struct ConnectionLimits {
    std::size_t perClient = 16; // 0: no bound
    bool limitLoopback = false;
    std::vector<std::string> exempt; // addresses never bounded: the trusted proxies
    std::chrono::milliseconds headerTime{10000};
    std::size_t minBodyRate = 16384; // bytes a second, after the headers' time
    std::chrono::milliseconds keepAlive{2000};
    std::chrono::milliseconds readTime{10000};  // longest wait for any one read
    std::chrono::milliseconds writeTime{10000}; // and write
};

// The open connections of each address.
class ClientCounts {
public:
    explicit ClientCounts(const ConnectionLimits& limits) : limits_(limits) {}
    // False when `address` already has its most open; true counts one more until Leave.
    bool Enter(const std::string& address);
    void Leave(const std::string& address);
    std::size_t OpenFrom(const std::string& address) const;

private:
    bool Exempt(const std::string& address) const;

    const ConnectionLimits& limits_;
    mutable std::mutex mutex_;
    std::map<std::string, std::size_t> open_;
};

// One accepted connection as httplib reads and writes it, through a buffer. Reads give up at the deadline of the
// request's stage and when `stopping` says the server ends.
class ConnectionStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    using Stopping = bool (*)(const void* server);

    ConnectionStream(int socket, const ConnectionLimits& limits, const void* server, Stopping stopping);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    // Waits up to the keep-alive time for the next request; true when it has begun, whose headers are then due.
    bool NextRequest();

    // The stages of the request on this thread's connection, from the server's hooks. Headers read: the body (of
    // `bodyBytes`, unknown when chunked) is due at the least rate, or nothing when there is none. Body read: the
    // handler runs without a deadline.
    static void HeadersRead(bool hasBody, std::size_t bodyBytes);
    static void BodyRead();
    // The body is left unread (its declared length is over the limit): the connection ends after the reply.
    static void EndAfterReply();
    bool EndsAfterReply() const { return endAfterReply_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return socket_; }

private:
    // Polls for `events` until the deadline or `most`, whichever is first, in slices that notice a stop.
    bool Wait(short events, Clock::time_point deadline, std::chrono::milliseconds most) const;

    int socket_;
    const ConnectionLimits& limits_;
    const void* server_;
    Stopping stopping_;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool expired_ = false; // a read gave up: whatever httplib answered, the connection ends
    bool endAfterReply_ = false;
    char buffer_[16384];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// The numeric address of a socket's peer, as httplib gives it to requests; empty when it has none.
std::string PeerAddress(int socket);
