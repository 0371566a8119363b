#pragma once
// The HTTP side of the service: the listening socket, the worker threads, the connection limits, one log line per
// request and the reply to a handler that threw. What is served is routed by the parts of the service.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "ConnectionGuard.h"
#include "HttpFwd.h"
#include "Metrics.h"
#include "RequestLog.h"

class HttpServer {
public:
    // At most `connections` open at once, each on a thread of its own, held to `limits`.
    HttpServer(std::size_t connections, ConnectionLimits limits, std::size_t maxBodyBytes, LogSink log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Where the parts of the service add their routes, before Run.
    httplib::Server& Routes() { return *server_; }

    // The port bound: `port`, or a free one when it is 0; 0 or less when the address cannot be bound.
    [[nodiscard]] int Bind(const std::string& host, int port);
    // Serves until Stop; call once, after Bind. Returns once every request in progress has ended.
    bool Run();
    // Ends the server; Run returns soon after. Safe from any thread, more than once.
    void Stop();

    Metrics& Counters() { return metrics_; }

private:
    Metrics metrics_;
    std::unique_ptr<httplib::Server> server_;
    LogSink log_;

    std::mutex runMutex_;
    std::condition_variable runEnded_;
    bool running_ = false;
    bool stopping_ = false;
};
