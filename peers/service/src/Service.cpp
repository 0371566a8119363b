#include "Service.h"

#include <httplib.h>

#include <utility>

#include "Admin.h"
#include "FailureReplies.h"
#include "OpenPictureStore.h"
#include "PageRoutes.h"
#include "RequestBody.h"
#include "Replies.h"
#include "Requests.h"

namespace {
ConnectionLimits LimitsOf(const ServiceOptions& options) {
    ConnectionLimits limits;
    limits.perClient = options.clientConnections;
    limits.limitLoopback = options.limitLoopback;
    limits.exempt = options.trustedProxies;
    limits.headerTime = std::chrono::seconds(options.headerSeconds);
    limits.minBodyRate = options.minBodyRate;
    limits.keepAlive = std::chrono::seconds(options.keepAliveSeconds);
    return limits;
}
} // namespace

Service::Service(ServiceOptions options, LogSink log)
    : options_(std::move(options)),
      server_(options_.connections, LimitsOf(options_), options_.maxBodyBytes, std::move(log)) {}

Service::~Service() {
    Stop();
}

bool Service::Bind(std::string& error) {
    store_ = OpenPictureStore(options_, storageDescription_, error);
    if (!store_)
        return false;
    for (const FailureSetting& setting : options_.failures)
        modes_.Apply(setting);
    modes_.SetGone(options_.goneIds, options_.goneAll);

    port_ = server_.Bind(options_.host, options_.port);
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    publicUrl_ = options_.publicUrl.empty() ? "http://" + host + ":" + std::to_string(port_) : options_.publicUrl;
    Assemble();
    return true;
}

bool Service::Run() {
    return server_.Run();
}

void Service::Stop() {
    modes_.Shutdown();
    server_.Stop();
}

void Service::Assemble() {
    SiteSettings settings{publicUrl_, options_.maxBodyBytes, {options_.maxSide, options_.maxPixels}};
    bodyLimits_.limit = options_.maxBodyBytes;
    if (!options_.spoolDir.empty())
        bodyLimits_.spoolFolder = options_.spoolDir;
    requestStore_ = WithForcedGone(*store_, modes_);
    requests_ = std::make_unique<ServiceRequests>(*requestStore_, settings);
    if (options_.admin)
        recorded_ = std::make_unique<RecordedRequests>();
    failureReplies_ = std::make_unique<FailureReplies>(
        modes_, recorded_.get(), options_.stallSeconds,
        [requests = requests_.get()](const ServiceRequest& request) { return requests->Answer(request); });

    httplib::Server& s = server_.Routes();
    for (Endpoint endpoint : kEndpoints)
        s.Post(EndpointPath(endpoint), [this, endpoint](const httplib::Request& req, httplib::Response& res,
                                                        const httplib::ContentReader& reader) {
            failureReplies_->Serve(ReadServiceRequest(endpoint, req, res, reader, bodyLimits_), res);
        });

    pages_ = std::make_unique<PageRoutes>(*store_, settings);
    pages_->Route(s);
    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        bool up = store_->Ping() == StoreResult::Done;
        if (!up)
            res.set_header("Retry-After", "1");
        res.status = up ? 200 : 503;
        res.set_content(Dump(nlohmann::ordered_json{{"status", up ? "ok" : "unavailable"}}), kJsonType);
    });
    s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(server_.Counters().Text(), "text/plain; version=0.0.4; charset=utf-8");
    });

    if (!options_.admin)
        return;
    admin_ = std::make_unique<AdminEndpoints>(modes_, *recorded_);
    admin_->Route(s);
}
