#pragma once
// What the request and page handlers share: the settings their replies depend on, the JSON reply with its common
// refusals, and writing a reply or a page to the response.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "HttpFwd.h"
#include "PictureHeader.h"
#include "PictureStore.h"

extern const char* const kJsonType;
extern const char* const kHtmlType;

struct SiteSettings {
    std::string publicUrl; // the base of the links in replies and pages
    std::size_t maxBodyBytes = 0;
    PictureLimits pictures;
};

// The JSON reply of a request; `note` goes to the log line. 503 when the storage was out of reach.
struct ServiceReply {
    nlohmann::ordered_json json;
    std::string note;
    int status = 200;
    int retryAfter = 0; // seconds, for a Retry-After header; none when 0
};

// {"error":{"text":TEXT,"code":CODE}}, noted as the code and the detail.
ServiceReply Failed(const std::string& code, const std::string& text, const std::string& detail = {});
// {"success":VALUE}.
ServiceReply Success(nlohmann::ordered_json value, std::string note);
// Too many wrong keys: 429, try again after `seconds`.
ServiceReply TooManyAttempts(int seconds);
// The storage did not answer within its bounded wait.
ServiceReply Unavailable();
// A storage call that did not come to Done: unavailable, or a refusal saying what could not be done.
ServiceReply StorageReply(StoreResult result, const std::string& what);
// Success with the picture's id when the storage call was done, else as StorageReply.
ServiceReply Stored(StoreResult result, const std::string& note, const std::string& id, const std::string& what);

// The JSON text of a reply; bytes that are not UTF-8 are replaced, since some values are echoed from the request.
std::string Dump(const nlohmann::ordered_json& json, bool pretty = false);
void SendReply(httplib::Response& res, const ServiceReply& reply, bool pretty = false);
void SendPage(httplib::Response& res, int status, const std::string& html);

// A size in whole MiB, rounded up, for the texts that name a limit.
std::string MiB(std::size_t bytes);
// Seconds since 1970, UTC: the clock editor secrets expire by.
std::int64_t Now();
