#pragma once
// Reading what a request sent: its whole body within a limit, and for the client's five requests the multipart
// parts of that body.
#include <cstddef>
#include <string>
#include <vector>

#include "Endpoint.h"
#include "HttpFwd.h"
#include "Multipart.h"

enum class BodyStatus { Ok, TooLarge, Broken };

// Reads the whole body, at most `limit` bytes; `body` is empty unless Ok.
BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    std::size_t limit, std::string& body);

// One of the client's requests as its handlers see it: what was asked and the parts of its body, or why there are
// none.
struct ServiceRequest {
    Endpoint endpoint = Endpoint::Upload;
    std::string path;
    std::string contentType;
    std::string client; // the address it came from (behind a trusted proxy, the one the proxy names)
    BodyStatus body = BodyStatus::Ok;
    std::vector<MultipartPart> parts;
    std::string error; // why the body was not read or not taken apart; empty when it was
};

ServiceRequest ReadServiceRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader, std::size_t limit);
