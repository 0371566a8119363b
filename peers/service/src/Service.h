#pragma once
#include <memory>
#include <string>

#include "FailureModes.h"
#include "HttpServer.h"
#include "Options.h"
#include "BodySpool.h"
#include "PictureStore.h"

class AdminEndpoints;
class FailureReplies;
class PageRoutes;
class RecordedRequests;
class ServiceRequests;

// The reference image-hosting service: the client's five requests, the pages behind its links and, when asked for,
// the /admin/ control endpoints that switch failure replies and show what the client sent. It puts those parts
// together on one HTTP server.
class Service {
public:
    using LogSink = ::LogSink;

    explicit Service(ServiceOptions options, LogSink log = nullptr);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the data folder and binds the listening socket; false with the reason when either fails.
    [[nodiscard]] bool Bind(std::string& error);
    int Port() const { return port_; }
    const std::string& PublicUrl() const { return publicUrl_; }
    // Where the pictures are kept, for the start-up line: the data folder or the database, never a password.
    const std::string& StorageDescription() const { return storageDescription_; }
    PictureStore& Store() { return *store_; }
    FailureModes& Modes() { return modes_; }

    // Serves until Stop; call once, after Bind.
    bool Run();
    // Ends stalled requests and the server; Run returns soon after. Safe from any thread, more than once.
    void Stop();

private:
    // Builds the parts on the bound address and routes the requests to them.
    void Assemble();

    ServiceOptions options_;
    // Declared first, so that it is stopped before the parts its routes call go away.
    HttpServer server_;
    std::unique_ptr<PictureStore> store_;
    std::string storageDescription_;
    FailureModes modes_;
    int port_ = 0;
    std::string publicUrl_;
    BodyLimits bodyLimits_;

    std::unique_ptr<PictureStore> requestStore_; // the store seen through the failure modes
    std::unique_ptr<RecordedRequests> recorded_;
    std::unique_ptr<ServiceRequests> requests_;
    std::unique_ptr<FailureReplies> failureReplies_;
    std::unique_ptr<PageRoutes> pages_;
    std::unique_ptr<AdminEndpoints> admin_;
};
