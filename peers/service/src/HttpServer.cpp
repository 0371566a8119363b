#include "HttpServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <exception>
#include <utility>

#include "Replies.h"

HttpServer::HttpServer(std::size_t threads, std::size_t maxBodyBytes, LogSink log)
    : server_(new httplib::Server), log_(log ? std::move(log) : StderrSink()) {
    using httplib::Request;
    using httplib::Response;
    httplib::Server& s = *server_;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // httplib's default also sets SO_REUSEPORT, which would let a second service share the port unnoticed.
    s.set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Idle keep-alive connections hold a worker until this passes, also at shutdown.
    s.set_keep_alive_timeout(2);
    s.set_read_timeout(10);
    s.set_write_timeout(10);
    s.set_tcp_nodelay(true);
    s.set_payload_max_length(maxBodyBytes);

    s.set_pre_routing_handler([](const Request&, Response&) {
        StartRequestNote();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const Request& req, const Response& res) { log_(RequestLogLine(req, res)); });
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
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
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
