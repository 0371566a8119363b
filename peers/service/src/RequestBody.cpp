#include "RequestBody.h"

#include <httplib.h>

#include <cstdlib>
#include <functional>

#include "ConnectionGuard.h"

namespace {
constexpr std::size_t kDrainLimit = std::size_t{256} << 20;

using Append = std::function<bool(const char*, std::size_t)>;

// httplib would take a multipart body apart itself and keep only some of each part's headers (not its transfer
// encoding); its reader picks that path from the request's Content-Type at the moment of reading, so the type is set
// aside while the raw bytes are read and put back afterwards. The Request object behind the const reference is
// httplib's own mutable one. `append` false means the body cannot be kept: it is read no further.
BodyStatus ReadBodyWith(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                        std::size_t limit, const Append& append, const std::function<void()>& discard) {
    auto& headers = const_cast<httplib::Request&>(req).headers;
    std::string contentType = req.get_header_value("Content-Type");
    bool multipart = req.is_multipart_form_data();
    if (multipart) {
        headers.erase("Content-Type");
        headers.emplace("Content-Type", "application/octet-stream");
    }
    // Past the limit the rest is read and dropped, so that the sender gets to read the refusal; a sender that does
    // not stop within kDrainLimit more bytes is cut off.
    bool overLimit = false;
    bool kept = true;
    std::size_t size = 0;
    std::size_t dropped = 0;
    bool ok = reader([&](const char* data, std::size_t count) {
        if (!overLimit && size + count > limit) {
            overLimit = true;
            discard();
        }
        if (overLimit) {
            dropped += count;
            return dropped <= kDrainLimit;
        }
        size += count;
        kept = append(data, count);
        return kept;
    });
    ConnectionStream::BodyRead();
    if (multipart) {
        headers.erase("Content-Type");
        headers.emplace("Content-Type", contentType);
    }
    // httplib answers 413 for a declared length over the limit after draining it; the reply is ours to write.
    bool tooLarge = overLimit || res.status == 413;
    res.status = 200;
    if (ok && kept && !tooLarge)
        return BodyStatus::Ok;
    discard();
    return tooLarge ? BodyStatus::TooLarge : BodyStatus::Broken;
}
} // namespace

BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, std::string& body) {
    body.clear();
    return ReadBodyWith(
        req, res, reader, limit,
        [&](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        },
        [&] { std::string().swap(body); });
}

BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, BodySpool& spool) {
    if (req.has_header("Content-Length") && !req.has_header("Transfer-Encoding") &&
        std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > limit) {
        ConnectionStream::BodyRead();
        ConnectionStream::EndAfterReply();
        res.set_header("Connection", "close");
        return BodyStatus::TooLarge;
    }
    return ReadBodyWith(
        req, res, reader, limit, [&](const char* data, std::size_t size) { return spool.Append(data, size); },
        [&] { spool.Discard(); });
}

ServiceRequest ReadServiceRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader, const BodyLimits& limits) {
    ServiceRequest request;
    request.endpoint = endpoint;
    request.path = req.path;
    request.client = req.remote_addr;
    BodySpool spool(limits.spoolFolder, limits.inMemory);
    request.body = ReadBody(req, res, reader, limits.limit, spool);
    request.contentType = req.get_header_value("Content-Type");
    request.bodyBytes = spool.Size();
    if (request.body == BodyStatus::TooLarge) {
        request.error = "body over " + std::to_string(limits.limit) + " bytes";
    } else if (request.body == BodyStatus::Broken) {
        request.error = "body not read";
    } else {
        std::string boundary = MultipartBoundary(request.contentType);
        if (boundary.empty())
            request.error = "not a multipart/form-data body with a boundary";
        else
            ParseMultipart(spool.Take(), boundary, MultipartLimits{}, request.parts, request.error);
    }
    return request;
}
