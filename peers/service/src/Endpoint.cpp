#include "Endpoint.h"

#include <cstddef>

namespace {
struct EndpointInfo {
    const char* name;
    const char* path;
};
// In the order of the enum.
constexpr EndpointInfo kInfo[kEndpoints.size()] = {
    {"upload", "/upload/"},        {"history", "/upload/history/"},
    {"delete", "/upload/delete/"}, {"comment", "/upload/setcomment/"},
    {"edit", "/edit/get/"},
};
} // namespace

const char* EndpointName(Endpoint endpoint) {
    return kInfo[static_cast<std::size_t>(endpoint)].name;
}

const char* EndpointPath(Endpoint endpoint) {
    return kInfo[static_cast<std::size_t>(endpoint)].path;
}
