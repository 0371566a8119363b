#include "HttpServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>

#include "ConnectionThreads.h"
#include "Replies.h"
#include "Tokens.h"

namespace {
// Answers a connection over its address's bound, before reading anything of it, and lets the peer read that.
void RefuseConnection(int sock) {
    const std::string body = Dump(nlohmann::ordered_json{
        {"error", {{"text", "Слишком много соединений, повторите позднее"}, {"code", "too_many_connections"}}}});
    const std::string reply =
        std::string("HTTP/1.1 429 Too Many Requests\r\nContent-Type: ") + kJsonType +
        "\r\nRetry-After: 1\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)send(sock, reply.data(), reply.size(), MSG_NOSIGNAL);
    shutdown(sock, SHUT_WR);
    // What the peer already sent is read away, so that closing does not reset the connection under the reply.
    char drain[4096];
    for (int round = 0; round < 16; ++round) {
        pollfd readable{sock, POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0 || recv(sock, drain, sizeof drain, 0) <= 0)
            break;
    }
}

// A reply sent before the request's body was read: the rest of the body is read away (within bounds) before the
// connection closes, as closing on unread bytes would reset it and could take the reply from the peer with it.
void LingerAndClose(int sock, std::chrono::milliseconds within) {
    shutdown(sock, SHUT_WR);
    auto deadline = std::chrono::steady_clock::now() + within;
    std::size_t drained = 0;
    char drain[16384];
    while (drained < (std::size_t{256} << 20)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{sock, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0)
            break;
        ssize_t got = recv(sock, drain, sizeof drain, 0);
        if (got <= 0)
            break;
        drained += static_cast<std::size_t>(got);
    }
}
} // namespace

// httplib's server with connections of its own: each counted against its address and read through a
// ConnectionStream, which holds the request's stages to their deadlines.
class GuardedServer final : public httplib::Server {
public:
    explicit GuardedServer(const ConnectionLimits& limits) : limits_(limits), counts_(limits_) {}

    // httplib listens with a backlog of 5, which drops the connections of a burst; a bound socket may listen again.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

private:
    static bool Stopping(const void* server) {
        return static_cast<const GuardedServer*>(server)->svr_sock_ == INVALID_SOCKET;
    }

    bool process_and_close_socket(socket_t sock) override {
        std::string address = PeerAddress(sock);
        bool ok = false;
        if (counts_.Enter(address)) {
            int yes = 1;
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            ConnectionStream stream(sock, limits_, this, &GuardedServer::Stopping);
            for (size_t left = keep_alive_max_count_; left > 0 && stream.NextRequest(); --left) {
                bool closed = false;
                ok = process_request(stream, left == 1, closed, nullptr);
                if (stream.EndsAfterReply()) {
                    LingerAndClose(sock, limits_.readTime);
                    break;
                }
                if (!ok || closed)
                    break;
            }
            counts_.Leave(address);
        } else {
            RefuseConnection(sock);
        }
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return ok;
    }

    const ConnectionLimits limits_;
    ClientCounts counts_;
};

HttpServer::HttpServer(std::size_t connections, ConnectionLimits limits, std::size_t maxBodyBytes, LogSink log)
    : server_(new GuardedServer(limits)), log_(log ? std::move(log) : StderrSink()) {
    using httplib::Request;
    using httplib::Response;
    httplib::Server& s = *server_;
    s.new_task_queue = [connections] { return new ConnectionThreads(connections); };
    // httplib's default also sets SO_REUSEPORT, which would let a second service share the port unnoticed.
    s.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_payload_max_length(maxBodyBytes);

    s.set_pre_routing_handler([trusted = limits.exempt](const Request& req, Response&) {
        StartRequestNote();
        // Behind a trusted proxy the client is the one it names: for the admin check, the log and the key limits.
        // The Request behind the const reference is httplib's own mutable one.
        if (!trusted.empty())
            const_cast<Request&>(req).remote_addr =
                ForwardedClient(req.remote_addr, req.get_header_value("X-Forwarded-For"), trusted);
        std::size_t length = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
        bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
        ConnectionStream::HeadersRead(length > 0 || chunked, length);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const Request& req, const Response& res) {
        metrics_.Count(req.path, res.status, RequestSeconds(),
                       std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10));
        log_(RequestLogLine(req, res));
    });
    s.set_exception_handler([](const Request&, Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Note(std::string("exception: ") + e.what());
        } catch (...) {
            Note("exception");
        }
        res.status = 500;
        res.set_content("<!DOCTYPE html><p>Внутренняя ошибка сервиса", kHtmlType);
    });
}

HttpServer::~HttpServer() {
    Stop();
}

int HttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? server_->bind_to_any_port(host) : server_->bind_to_port(host, port) ? port : -1;
    if (bound > 0)
        static_cast<GuardedServer&>(*server_).WidenBacklog();
    return bound;
}

bool HttpServer::Run() {
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        if (stopping_)
            return true;
        running_ = true;
    }
    bool ok = server_->listen_after_bind();
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        running_ = false;
    }
    runEnded_.notify_all();
    return ok;
}

void HttpServer::Stop() {
    std::unique_lock<std::mutex> lock(runMutex_);
    stopping_ = true;
    // httplib's stop does nothing until its accept loop has started, so keep asking until Run has returned.
    while (running_) {
        server_->stop();
        runEnded_.wait_for(lock, std::chrono::milliseconds(20));
    }
}
