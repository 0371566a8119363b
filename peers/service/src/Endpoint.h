#pragma once
#include <array>

// The five service requests of the client.
enum class Endpoint { Upload, History, Delete, Comment, Edit };
constexpr std::array<Endpoint, 5> kEndpoints = {Endpoint::Upload, Endpoint::History, Endpoint::Delete,
                                                Endpoint::Comment, Endpoint::Edit};
// The name failure settings and request records use.
const char* EndpointName(Endpoint endpoint);
// Where the client posts it.
const char* EndpointPath(Endpoint endpoint);
