#include "Replies.h"

#include <httplib.h>

#include <ctime>
#include <utility>

using Json = nlohmann::ordered_json;

const char* const kJsonType = "application/json; charset=utf-8";
const char* const kHtmlType = "text/html; charset=utf-8";

ServiceReply Failed(const std::string& code, const std::string& text, const std::string& detail) {
    Json error;
    error["text"] = text;
    error["code"] = code;
    return {Json{{"error", error}}, code + (detail.empty() ? "" : ": " + detail)};
}

ServiceReply Success(Json value, std::string note) {
    return {Json{{"success", std::move(value)}}, std::move(note)};
}

// An HTTP error, which the client takes as a failed attempt and tries again, instead of a refusal it would show.
ServiceReply Unavailable() {
    ServiceReply reply = Failed("unavailable", "Сервис временно недоступен, повторите позднее");
    reply.status = 503;
    reply.retryAfter = 1;
    return reply;
}

ServiceReply TooManyAttempts(int seconds) {
    ServiceReply reply = Failed("too_many_attempts", "Слишком много попыток с неверным ключом, повторите позднее",
                                std::to_string(seconds) + " s");
    reply.status = 429;
    reply.retryAfter = seconds;
    return reply;
}

ServiceReply StorageReply(StoreResult result, const std::string& what) {
    return result == StoreResult::Unavailable ? Unavailable() : Failed("storage", "Сервису не удалось " + what);
}

ServiceReply Stored(StoreResult result, const std::string& note, const std::string& id, const std::string& what) {
    return result == StoreResult::Done ? Success(Json{{"image_id", id}}, note) : StorageReply(result, what);
}

std::string Dump(const Json& json, bool pretty) {
    return json.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

void SendReply(httplib::Response& res, const ServiceReply& reply, bool pretty) {
    res.status = reply.status;
    if (reply.retryAfter > 0)
        res.set_header("Retry-After", std::to_string(reply.retryAfter));
    res.set_content(Dump(reply.json, pretty), kJsonType);
}

void SendPage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, kHtmlType);
}

std::string MiB(std::size_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}
