#include "ConnectionThreads.h"

#include <utility>

ConnectionThreads::ConnectionThreads(std::size_t most) : most_(most) {}

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (waiting_ < jobs_.size() && threads_.size() < most_)
            threads_.emplace_back([this] { Work(); });
    }
    ready_.notify_one();
}

void ConnectionThreads::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

std::size_t ConnectionThreads::Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
}

void ConnectionThreads::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++waiting_;
        ready_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        --waiting_;
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
