#include "AttemptLimiter.h"

namespace {
constexpr std::size_t kMostSubjects = 100000;
} // namespace

int AttemptLimiter::WaitFor(const std::string& subject, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = windows_.find(subject);
    if (found == windows_.end() || found->second.failures < most_)
        return 0;
    Clock::time_point end = found->second.start + window_;
    if (end <= now)
        return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    return static_cast<int>((left + 999) / 1000);
}

void AttemptLimiter::Failed(const std::string& subject, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windows_.size() >= kMostSubjects)
        Prune(now);
    Window& window = windows_[subject];
    if (window.failures == 0 || window.start + window_ <= now)
        window = Window{now, 0};
    ++window.failures;
}

void AttemptLimiter::Prune(Clock::time_point now) {
    for (auto it = windows_.begin(); it != windows_.end();)
        it = it->second.start + window_ <= now ? windows_.erase(it) : std::next(it);
    if (windows_.size() >= kMostSubjects)
        windows_.clear();
}
