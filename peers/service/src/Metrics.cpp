#include "Metrics.h"

#include <cstdio>

#include "Endpoint.h"

const char* Metrics::RouteOf(const std::string& path) {
    for (Endpoint endpoint : kEndpoints)
        if (path == EndpointPath(endpoint))
            return EndpointName(endpoint);
    static const std::pair<const char*, const char*> kPrefixes[] = {
        {"/file/", "page"},     {"/image/", "image"}, {"/edit/", "editor"},   {"/help/", "help"},
        {"/static/", "static"}, {"/admin/", "admin"}, {"/healthz", "health"}, {"/metrics", "metrics"},
    };
    for (const auto& [prefix, route] : kPrefixes)
        if (path.rfind(prefix, 0) == 0)
            return route;
    return path == "/" ? "index" : "other";
}

void Metrics::Count(const std::string& path, int status, double seconds, std::uint64_t bodyBytes) {
    const char* route = RouteOf(path);
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{route, status}];
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++buckets_[i];
    ++durations_;
    durationSum_ += seconds;
    if (path == EndpointPath(Endpoint::Upload))
        uploadBytes_ += bodyBytes;
    // The service answers 503 only when its store did not answer in time.
    if (status == 503)
        ++storeErrors_;
}

std::string Metrics::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text = "# HELP glimmet_requests_total Requests answered, by route and status.\n"
                       "# TYPE glimmet_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        text += "glimmet_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
                std::to_string(count) + "\n";
    text += "# HELP glimmet_request_duration_seconds Time from a request's headers to its logged reply.\n"
            "# TYPE glimmet_request_duration_seconds histogram\n";
    char number[64];
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        std::snprintf(number, sizeof number, "%g", kBuckets[i]);
        text += std::string("glimmet_request_duration_seconds_bucket{le=\"") + number + "\"} " +
                std::to_string(buckets_[i]) + "\n";
    }
    std::snprintf(number, sizeof number, "%.6f", durationSum_);
    text += "glimmet_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(durations_) + "\n" +
            "glimmet_request_duration_seconds_sum " + number + "\n" + "glimmet_request_duration_seconds_count " +
            std::to_string(durations_) + "\n";
    text += "# HELP glimmet_upload_bytes_total Bytes of upload request bodies.\n"
            "# TYPE glimmet_upload_bytes_total counter\n"
            "glimmet_upload_bytes_total " +
            std::to_string(uploadBytes_) + "\n";
    text += "# HELP glimmet_store_errors_total Requests answered 503 because the store did not answer in time.\n"
            "# TYPE glimmet_store_errors_total counter\n"
            "glimmet_store_errors_total " +
            std::to_string(storeErrors_) + "\n";
    return text;
}
