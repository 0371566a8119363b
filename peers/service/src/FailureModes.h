#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Endpoint.h"

// How the service answers a request; everything but Normal, Pretty and Dotted leaves the stored pictures alone.
enum class Behaviour {
    Normal,    // the real reply
    Pretty,    // the real reply, indented and with a space after each colon
    Refuse,    // {"error":{"text":ARG}}
    Raw,       // ARG verbatim as an application/json reply
    Garbage,   // an HTML page with status 200
    Empty,     // status 200 and no body
    HttpError, // status ARG (default 500)
    Drop,      // status line and headers, then the connection closes halfway through the body
    Huge,      // ARG bytes (default 32 MiB) of one long JSON string
    Stall,     // no answer until the stall limit, a change of modes or shutdown; then as Drop
    Dotted,    // the real reply; an accepted upload's id and link end in ".jpg" (ids of a server with dotted names)
};
const char* BehaviourName(Behaviour behaviour);

struct FailureRule {
    Behaviour behaviour = Behaviour::Normal;
    std::string argument;
    int remaining = -1; // requests still answered this way; -1: until changed
};

// A parsed `WHAT[*N]=HOW[:ARG]`: WHAT is an endpoint name or "all"; the rule ends after N requests.
struct FailureSetting {
    std::vector<Endpoint> endpoints;
    FailureRule rule;
};
bool ParseFailureSetting(const std::string& text, FailureSetting& setting, std::string& error);

// The switchable failure replies of a running service; every member is safe to call from any thread.
class FailureModes {
public:
    void Apply(const FailureSetting& setting);
    // Pictures the history check reports as gone whether or not they are stored; `all` names every one.
    void SetGone(const std::vector<std::string>& ids, bool all);
    void Reset();

    // The rule for one request to that endpoint, counted against the rule's remaining requests.
    FailureRule Take(Endpoint endpoint);
    bool IsForcedGone(const std::string& id) const;

    // Holds a stalled request until the limit passes, the modes change or Shutdown is called.
    void Stall(std::chrono::milliseconds limit);
    void Shutdown();

    nlohmann::ordered_json Describe() const;

private:
    void ChangedLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;
    bool shutdown_ = false;
    std::array<FailureRule, kEndpoints.size()> rules_;
    std::set<std::string> gone_;
    bool goneAll_ = false;
};
