#pragma once
// Reading what a request sent: its whole body within a limit, and for the client's five requests the multipart
// parts of that body.
#include <cstddef>
#include <string>
#include <vector>

#include "BodySpool.h"
#include "ByteSource.h"
#include "Endpoint.h"
#include "HttpFwd.h"
#include "Multipart.h"

enum class BodyStatus { Ok, TooLarge, Broken };

// Reads the whole body, at most `limit` bytes; `body` is empty unless Ok.
BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, std::string& body);
// The same into `spool`, which holds nothing unless Ok. A body declared over the limit is not read at all: the
// refusal goes out at once and the connection ends after it.
BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, BodySpool& spool);

// One of the client's requests as its handlers see it: what was asked and the parts of its body, or why there are
// none.
struct ServiceRequest {
    Endpoint endpoint = Endpoint::Upload;
    std::string path;
    std::string contentType;
    std::string client; // the address it came from (behind a trusted proxy, the one the proxy names)
    BodyStatus body = BodyStatus::Ok;
    std::vector<MultipartPart> parts; // a file part's bytes may lie in the spooled body, which they keep
    std::uint64_t bodyBytes = 0;
    std::string error; // why the body was not read or not taken apart; empty when it was
};

ServiceRequest ReadServiceRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader, const BodyLimits& limits);
