#include "RequestBody.h"

#include <httplib.h>

#include "ConnectionGuard.h"

namespace {
constexpr std::size_t kDrainLimit = std::size_t{256} << 20;
} // namespace

// httplib would take a multipart body apart itself and keep only some of each part's headers (not its transfer
// encoding); its reader picks that path from the request's Content-Type at the moment of reading, so the type is set
// aside while the raw bytes are read and put back afterwards. The Request object behind the const reference is
// httplib's own mutable one.
BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, std::string& body) {
    body.clear();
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
    std::size_t dropped = 0;
    bool ok = reader([&](const char* data, std::size_t size) {
        if (!overLimit && body.size() + size > limit) {
            overLimit = true;
            body.clear();
            body.shrink_to_fit();
        }
        if (overLimit) {
            dropped += size;
            return dropped <= kDrainLimit;
        }
        body.append(data, size);
        return true;
    });
    ConnectionStream::BodyRead();
    if (multipart) {
        headers.erase("Content-Type");
        headers.emplace("Content-Type", contentType);
    }
    // httplib answers 413 for a declared length over the limit after draining it; the reply is ours to write.
    bool tooLarge = overLimit || res.status == 413;
    res.status = 200;
    if (ok && !tooLarge)
        return BodyStatus::Ok;
    body.clear();
    return tooLarge ? BodyStatus::TooLarge : BodyStatus::Broken;
}

ServiceRequest ReadServiceRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader, std::size_t limit) {
    ServiceRequest request;
    request.endpoint = endpoint;
    request.path = req.path;
    request.client = req.remote_addr;
    std::string body;
    request.body = ReadBody(req, res, reader, limit, body);
    request.contentType = req.get_header_value("Content-Type");
    if (request.body == BodyStatus::TooLarge) {
        request.error = "body over " + std::to_string(limit) + " bytes";
    } else if (request.body == BodyStatus::Broken) {
        request.error = "body not read";
    } else {
        std::string boundary = MultipartBoundary(request.contentType);
        if (boundary.empty())
            request.error = "not a multipart/form-data body with a boundary";
        else
            ParseMultipart(body, boundary, MultipartLimits{}, request.parts, request.error);
    }
    return request;
}
