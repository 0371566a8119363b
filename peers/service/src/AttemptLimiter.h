#pragma once
// Wrong keys slowed down: a picture, and an address, that have had their most wrong keys within a window get no
// further try until the window has passed. Safe from any thread.
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit AttemptLimiter(std::size_t most = 10, std::chrono::seconds window = std::chrono::seconds(60))
        : most_(most), window_(window) {}

    // Seconds until `subject` may try again, 0 when it may now.
    int WaitFor(const std::string& subject, Clock::time_point now = Clock::now());
    void Failed(const std::string& subject, Clock::time_point now = Clock::now());

private:
    struct Window {
        Clock::time_point start;
        std::size_t failures = 0;
    };
    // Forgets windows that have passed once there are many, so that the map stays bounded.
    void Prune(Clock::time_point now);

    const std::size_t most_;
    const std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<std::string, Window> windows_;
};
