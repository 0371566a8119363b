#include "FailureModes.h"

#include <cstdlib>

namespace {
struct BehaviourInfo {
    Behaviour behaviour;
    const char* name;
    bool takesArgument;
};
constexpr BehaviourInfo kBehaviours[] = {
    {Behaviour::Normal, "normal", false},
    {Behaviour::Pretty, "pretty", false},
    {Behaviour::Refuse, "refuse", true},
    {Behaviour::Raw, "raw", true},
    {Behaviour::Garbage, "garbage", false},
    {Behaviour::Empty, "empty", false},
    {Behaviour::HttpError, "http-error", true},
    {Behaviour::Drop, "drop", false},
    {Behaviour::Huge, "huge", true},
    {Behaviour::Stall, "stall", true},
    {Behaviour::Dotted, "dotted", false},
};

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::atoll(text.c_str());
    return value >= low && value <= high;
}

bool CheckArgument(Behaviour behaviour, const std::string& argument, std::string& error) {
    long long value = 0;
    switch (behaviour) {
    case Behaviour::HttpError:
        if (ParseNumber(argument, 400, 599, value))
            return true;
        error = "http-error takes a status from 400 to 599";
        return false;
    case Behaviour::Huge:
        if (ParseNumber(argument, 64, 1ll << 30, value))
            return true;
        error = "huge takes a size from 64 bytes to 1 GiB";
        return false;
    case Behaviour::Stall:
        if (ParseNumber(argument, 1, 3600, value))
            return true;
        error = "stall takes a number of seconds from 1 to 3600";
        return false;
    default:
        return true;
    }
}
} // namespace

const char* BehaviourName(Behaviour behaviour) {
    for (const BehaviourInfo& info : kBehaviours)
        if (info.behaviour == behaviour)
            return info.name;
    return "?";
}

bool ParseFailureSetting(const std::string& text, FailureSetting& setting, std::string& error) {
    setting = FailureSetting{};
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "expected WHAT[*N]=HOW[:ARG]";
        return false;
    }
    std::string what = text.substr(0, equals);
    std::string how = text.substr(equals + 1);

    size_t star = what.find('*');
    if (star != std::string::npos) {
        long long count = 0;
        if (!ParseNumber(what.substr(star + 1), 1, 1000000, count)) {
            error = "the count after * must be from 1 to 1000000";
            return false;
        }
        setting.rule.remaining = static_cast<int>(count);
        what.erase(star);
    }
    if (what == "all") {
        setting.endpoints.assign(kEndpoints.begin(), kEndpoints.end());
    } else {
        for (Endpoint endpoint : kEndpoints)
            if (what == EndpointName(endpoint))
                setting.endpoints.push_back(endpoint);
        if (setting.endpoints.empty()) {
            error = "unknown request \"" + what + "\" (upload, history, delete, comment, edit or all)";
            return false;
        }
    }

    size_t colon = how.find(':');
    bool hasArgument = colon != std::string::npos;
    std::string name = how.substr(0, colon);
    if (hasArgument)
        setting.rule.argument = how.substr(colon + 1);
    for (const BehaviourInfo& info : kBehaviours) {
        if (name != info.name)
            continue;
        if (hasArgument && !info.takesArgument) {
            error = std::string(info.name) + " takes no argument";
            return false;
        }
        setting.rule.behaviour = info.behaviour;
        return !hasArgument || CheckArgument(info.behaviour, setting.rule.argument, error);
    }
    error = "unknown reply \"" + name + "\"";
    return false;
}

void FailureModes::Apply(const FailureSetting& setting) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Endpoint endpoint : setting.endpoints)
        rules_[static_cast<size_t>(endpoint)] = setting.rule;
    ChangedLocked();
}

void FailureModes::SetGone(const std::vector<std::string>& ids, bool all) {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = std::set<std::string>(ids.begin(), ids.end());
    goneAll_ = all;
    ChangedLocked();
}

void FailureModes::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.fill(FailureRule{});
    gone_.clear();
    goneAll_ = false;
    ChangedLocked();
}

FailureRule FailureModes::Take(Endpoint endpoint) {
    std::lock_guard<std::mutex> lock(mutex_);
    FailureRule& rule = rules_[static_cast<size_t>(endpoint)];
    FailureRule taken = rule;
    if (rule.remaining > 0 && --rule.remaining == 0)
        rule = FailureRule{};
    return taken;
}

bool FailureModes::IsForcedGone(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return goneAll_ || gone_.count(id) > 0;
}

void FailureModes::Stall(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t start = generation_;
    changed_.wait_for(lock, limit, [&] { return shutdown_ || generation_ != start; });
}

void FailureModes::Shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    shutdown_ = true;
    changed_.notify_all();
}

void FailureModes::ChangedLocked() {
    ++generation_;
    changed_.notify_all();
}

nlohmann::ordered_json FailureModes::Describe() const {
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::ordered_json out;
    for (Endpoint endpoint : kEndpoints) {
        const FailureRule& rule = rules_[static_cast<size_t>(endpoint)];
        nlohmann::ordered_json item;
        item["reply"] = BehaviourName(rule.behaviour);
        if (!rule.argument.empty())
            item["argument"] = rule.argument;
        if (rule.remaining > 0)
            item["remaining"] = rule.remaining;
        out[EndpointName(endpoint)] = item;
    }
    out["gone"] = nlohmann::ordered_json::array();
    for (const std::string& id : gone_)
        out["gone"].push_back(id);
    out["gone_all"] = goneAll_;
    return out;
}
