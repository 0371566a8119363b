#pragma once
#include <string>
#include <vector>

#include "Multipart.h"
#include "PictureStore.h"
#include "Replies.h"
#include "RequestBody.h"

// The client's five requests against the stored pictures: each checks its parts, does its work in the store and
// answers with a JSON reply. Nothing here writes to the connection.
class ServiceRequests {
public:
    ServiceRequests(PictureStore& store, SiteSettings settings);

    ServiceReply Answer(const ServiceRequest& request);

private:
    ServiceReply Upload(const std::vector<MultipartPart>& parts);
    ServiceReply HistoryCheck(const std::vector<MultipartPart>& parts);
    ServiceReply Delete(const std::vector<MultipartPart>& parts);
    ServiceReply SetComment(const std::vector<MultipartPart>& parts);
    ServiceReply EditLink(const std::vector<MultipartPart>& parts);

    PictureStore& store_;
    SiteSettings settings_;
};
