#pragma once
#include <string>
#include <vector>

// An nginx configuration for a test or a benchmark: the master in the foreground with every file in `dir`, `workers`
// worker processes, listening on 127.0.0.1:proxyPort and passing requests round robin to the service instances on
// 127.0.0.1:servicePorts, as docs/service.md configures it.
std::string ProxyConfig(const std::string& dir, int proxyPort, const std::vector<int>& servicePorts, int workers = 1);

// What the proxy answers itself for a body over its limit: the service's refusal of an upload that is too large.
extern const char* const kProxyTooLargeReply;
