#include "PostgresPool.h"

#include <algorithm>
#include <utility>

PostgresPool::PostgresPool(Settings settings) : settings_(std::move(settings)) {}

PostgresPool::~PostgresPool() {
    for (PGconn* connection : idle_)
        PQfinish(connection);
}

PostgresPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), connection_(std::exchange(other.connection_, nullptr)) {}

PostgresPool::Lease& PostgresPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        if (connection_)
            pool_->Release(connection_);
        pool_ = std::exchange(other.pool_, nullptr);
        connection_ = std::exchange(other.connection_, nullptr);
    }
    return *this;
}

PostgresPool::Lease::~Lease() {
    if (connection_)
        pool_->Release(connection_);
}

PGconn* PostgresPool::Connect(std::string& error) {
    std::string connectSeconds = std::to_string(std::max<long long>(1, settings_.wait.count() / 1000));
    std::string userTimeout = std::to_string(settings_.statementTimeout.count());
    // Keywords are read in order and later ones win: these are defaults that the address may override.
    const char* keywords[] = {"connect_timeout",  "tcp_user_timeout", "client_encoding",
                              "application_name", "dbname",           nullptr};
    const char* values[] = {connectSeconds.c_str(), userTimeout.c_str(),   "UTF8",
                            "glimmet-service",      settings_.uri.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection) {
        error = "out of memory";
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no part of the service's log.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        PQfinish(connection);
        return nullptr;
    }
    // A request that waits on a lock or a busy server ends instead of holding its client forever.
    std::string limits = "SET statement_timeout = " + std::to_string(settings_.statementTimeout.count()) +
                         "; SET lock_timeout = " + std::to_string(settings_.statementTimeout.count());
    PGresult* result = PQexec(connection, limits.c_str());
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok) {
        error = "cannot set the statement timeout";
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

PostgresPool::Lease PostgresPool::Acquire(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + settings_.wait;
    while (idle_.empty() && open_ >= settings_.size) {
        if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            open_ >= settings_.size) {
            error = "every database connection is busy";
            return {};
        }
    }
    if (!idle_.empty()) {
        PGconn* connection = idle_.back();
        idle_.pop_back();
        return Lease(this, connection);
    }
    ++open_;
    lock.unlock();
    PGconn* connection = Connect(error);
    if (!connection) {
        lock.lock();
        --open_;
        returned_.notify_one();
        return {};
    }
    return Lease(this, connection);
}

void PostgresPool::Release(PGconn* connection) {
    // A connection in the middle of a transaction or broken is not lent again.
    bool reusable = PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
    std::lock_guard<std::mutex> lock(mutex_);
    if (reusable) {
        idle_.push_back(connection);
    } else {
        PQfinish(connection);
        --open_;
    }
    returned_.notify_one();
}

void PostgresPool::DropIdle() {
    std::vector<PGconn*> idle;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle.swap(idle_);
        open_ -= idle.size();
        returned_.notify_all();
    }
    for (PGconn* connection : idle)
        PQfinish(connection);
}

std::string PostgresPool::Describe() {
    std::string error;
    Lease lease = Acquire(error);
    if (!lease)
        return "PostgreSQL";
    const char* host = PQhost(lease.get());
    std::string where = host && *host == '/' ? std::string("socket ") + host : std::string(host ? host : "");
    return "PostgreSQL " + where + ":" + PQport(lease.get()) + "/" + PQdb(lease.get());
}
