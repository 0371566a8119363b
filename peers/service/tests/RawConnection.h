#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

// A plain TCP connection to a loopback port, for clients that send what no HTTP client would: half a request, a
// body that stops. Closed by the destructor.
class RawConnection {
public:
    using Clock = std::chrono::steady_clock;

    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void Close() {
        if (socket_ >= 0)
            close(socket_);
        socket_ = -1;
    }
    // Reads until the peer closes or `within` passes; true when it closed, with what it sent in `received`.
    bool ClosedByPeer(std::chrono::milliseconds within, std::string* received = nullptr) {
        Clock::time_point deadline = Clock::now() + within;
        char buffer[4096];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd readable{socket_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left)) <= 0)
                continue;
            ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
            if (received)
                received->append(buffer, static_cast<size_t>(got));
        }
    }

private:
    int socket_;
    bool connected_ = false;
};
