#pragma once
// The service's counters in Prometheus' text format: requests by route and status, their durations, the bytes of
// uploads and the requests the store could not answer. Safe from any thread.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class Metrics {
public:
    // The route a path belongs to, a small fixed set of labels (never an id or a query).
    static const char* RouteOf(const std::string& path);

    void Count(const std::string& path, int status, double seconds, std::uint64_t bodyBytes);
    std::string Text() const;

private:
    static constexpr std::array<double, 10> kBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, kBuckets.size()> buckets_{};
    std::uint64_t durations_ = 0;
    double durationSum_ = 0;
    std::uint64_t uploadBytes_ = 0;
    std::uint64_t storeErrors_ = 0;
};
