#pragma once
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "FailureModes.h"
#include "HttpFwd.h"
#include "RequestBody.h"

// The latest of the client's requests field by field, with the reply each was given; safe from any thread.
class RecordedRequests {
public:
    void Add(const ServiceRequest& request, const char* reply);
    void Clear();
    nlohmann::ordered_json List() const;

private:
    mutable std::mutex mutex_;
    std::deque<nlohmann::ordered_json> records_;
};

// The /admin/ control endpoints, answered to loopback peers only: they switch the failure replies and the pictures
// forced gone, and show what the client sent.
class AdminEndpoints {
public:
    AdminEndpoints(FailureModes& modes, RecordedRequests& recorded);

    void Route(httplib::Server& server);

private:
    void Answer(const std::string& action, const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader* reader);

    FailureModes& modes_;
    RecordedRequests& recorded_;
};
