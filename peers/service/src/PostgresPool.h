#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include <libpq-fe.h>

// The connections of one service instance to its PostgreSQL database: at most `size`, opened when needed, each used
// by one request at a time. Waits are bounded: for a free connection, for a new one (connect_timeout) and for the
// database's answer (statement_timeout and tcp_user_timeout).
class PostgresPool {
public:
    struct Settings {
        std::string uri; // postgresql://... or a key=value string; never logged, it may hold a password
        size_t size = 8;
        std::chrono::milliseconds wait{3000}; // for a free connection and for connecting
        std::chrono::milliseconds statementTimeout{10000};
    };

    explicit PostgresPool(Settings settings);
    ~PostgresPool();
    PostgresPool(const PostgresPool&) = delete;
    PostgresPool& operator=(const PostgresPool&) = delete;

    // A connection lent for one transaction; it goes back to the pool, or is closed when it broke, as the lease ends.
    class Lease {
    public:
        Lease() = default;
        Lease(PostgresPool* pool, PGconn* connection) : pool_(pool), connection_(connection) {}
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        PGconn* get() const { return connection_; }
        explicit operator bool() const { return connection_ != nullptr; }

    private:
        PostgresPool* pool_ = nullptr;
        PGconn* connection_ = nullptr;
    };

    // Empty when no connection could be had within the wait; `error` then says why (no password in it).
    Lease Acquire(std::string& error);
    // Closes the idle connections, so that the next lease opens a fresh one (after the server went away).
    void DropIdle();
    // host:port/database of a working connection, for the start-up line.
    std::string Describe();

private:
    PGconn* Connect(std::string& error);
    void Release(PGconn* connection);

    Settings settings_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<PGconn*> idle_;
    size_t open_ = 0;
};
