#pragma once
#include <functional>
#include <memory>

#include "FailureModes.h"
#include "HttpFwd.h"
#include "PictureStore.h"
#include "Replies.h"
#include "RequestBody.h"

class RecordedRequests;

// The switchable failure replies around the real handler of the client's requests. Each request takes its
// endpoint's rule and is recorded with it; a failure rule answers in the handler's place, leaving the pictures alone,
// while pretty and dotted change the handler's reply on its way out.
class FailureReplies {
public:
    using Handler = std::function<ServiceReply(const ServiceRequest&)>;

    // Nothing is recorded when `recorded` is null.
    FailureReplies(FailureModes& modes, RecordedRequests* recorded, int stallSeconds, Handler handler);

    void Serve(const ServiceRequest& request, httplib::Response& res);

private:
    void SendFailure(Endpoint endpoint, const FailureRule& rule, httplib::Response& res);

    FailureModes& modes_;
    RecordedRequests* recorded_;
    int stallSeconds_;
    Handler handler_;
};

// The store as the handlers see it under the failure modes: pictures forced gone are not among those kept.
std::unique_ptr<PictureStore> WithForcedGone(PictureStore& store, const FailureModes& modes);
