#pragma once
#include <memory>
#include <string>

// One HTTP POST as the service requests send it.
struct HttpPost {
    std::wstring url;
    std::string contentType;
    // Shared rather than copied: an attempt whose caller stopped waiting keeps its body until the worker lets go.
    std::shared_ptr<const std::string> body;
    unsigned connectTimeoutMs = 0;
    unsigned readTimeoutMs = 0;
};

// What one attempt gave. `completed`: a 2xx status and the reply read to its end, `body` holding it (left empty when
// the reply is larger than the transport reads, so that it counts as unreadable). Not completed: the connection
// failed, timed out or broke off, or the status was not 2xx.
struct HttpAttempt {
    bool completed = false;
    std::string body;
    std::string contentType; // the reply's Content-Type header, empty when it has none
};

// The seam between the requests and the system's HTTP stack. Post blocks its caller until the attempt ends.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpAttempt Post(const HttpPost& post) = 0;
    // The program is ending: running attempts have failed and no later one is sent. A transport that cannot be
    // cancelled never is.
    virtual bool Cancelled() const { return false; }
};
