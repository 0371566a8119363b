#pragma once
// The server's connection threads: one for each open connection, started as connections come and kept for later
// ones, at most a given number; connections past that wait for a thread in order.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t most);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then ends every thread.
    void shutdown() override;

    std::size_t Started();

private:
    void Work();

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t waiting_ = 0;
    bool ending_ = false;
};
