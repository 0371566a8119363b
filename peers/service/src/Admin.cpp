#include "Admin.h"

#include <httplib.h>

#include <utility>
#include <vector>

#include "Options.h"
#include "Replies.h"
#include "RequestLog.h"
#include "Tokens.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr size_t kRecordLimit = 200;
constexpr size_t kRecordedValueLimit = 65536;

Json RecordParts(const std::vector<MultipartPart>& parts) {
    Json list = Json::array();
    for (const MultipartPart& part : parts) {
        Json item;
        item["name"] = part.name;
        if (part.isFile)
            item["file_name"] = part.fileName;
        item["content_type"] = part.contentType;
        item["transfer_encoding"] = part.transferEncoding;
        item["size"] = part.isFile ? part.data.Size() : part.content.size();
        if (!part.isFile && part.content.size() <= kRecordedValueLimit)
            item["value"] = part.content;
        list.push_back(item);
    }
    return list;
}
} // namespace

void RecordedRequests::Add(const ServiceRequest& request, const char* reply) {
    Json record;
    record["endpoint"] = EndpointName(request.endpoint);
    record["path"] = request.path;
    record["reply"] = reply;
    record["content_type"] = request.contentType;
    if (!request.error.empty())
        record["error"] = request.error;
    record["parts"] = RecordParts(request.parts);
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
    if (records_.size() > kRecordLimit)
        records_.pop_front();
}

void RecordedRequests::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
}

Json RecordedRequests::List() const {
    Json list = Json::array();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Json& record : records_)
        list.push_back(record);
    return list;
}

AdminEndpoints::AdminEndpoints(FailureModes& modes, RecordedRequests& recorded) : modes_(modes), recorded_(recorded) {}

void AdminEndpoints::Route(httplib::Server& s) {
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    for (const char* action : {"state", "requests"})
        s.Get(std::string("/admin/") + action,
              [this, action](const Request& req, Response& res) { Answer(action, req, res, nullptr); });
    for (const char* action : {"fail", "gone", "reset", "requests/clear"})
        s.Post(std::string("/admin/") + action,
               [this, action](const Request& req, Response& res, const ContentReader& reader) {
                   Answer(action, req, res, &reader);
               });
}

void AdminEndpoints::Answer(const std::string& action, const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader* reader) {
    if (!IsLoopbackPeer(req.remote_addr)) {
        res.status = 403;
        res.set_content(Dump(Json{{"error", "admin endpoints answer loopback peers only"}}), kJsonType);
        return;
    }
    std::string body;
    if (reader && ReadBody(req, res, *reader, 65536, body) != BodyStatus::Ok) {
        res.status = 400;
        res.set_content(Dump(Json{{"error", "body not read"}}), kJsonType);
        return;
    }
    Note("admin " + action);
    if (action == "fail") {
        // One WHAT[*N]=HOW[:ARG] per line; nothing changes unless every line reads.
        std::vector<FailureSetting> settings;
        size_t start = 0;
        while (start < body.size()) {
            size_t end = body.find('\n', start);
            std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? body.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            FailureSetting setting;
            std::string error;
            if (!ParseFailureSetting(line, setting, error)) {
                res.status = 400;
                res.set_content(Dump(Json{{"error", line + ": " + error}}), kJsonType);
                return;
            }
            settings.push_back(setting);
        }
        for (const FailureSetting& setting : settings)
            modes_.Apply(setting);
    } else if (action == "gone") {
        std::vector<std::string> ids;
        bool all = false;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
        ParseGoneList(body, ids, all);
        modes_.SetGone(ids, all);
    } else if (action == "reset") {
        modes_.Reset();
        recorded_.Clear();
    } else if (action == "requests/clear") {
        recorded_.Clear();
    } else if (action == "requests") {
        res.set_content(Dump(Json{{"requests", recorded_.List()}}), kJsonType);
        return;
    }
    res.set_content(Dump(modes_.Describe()), kJsonType);
}
