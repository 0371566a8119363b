#pragma once
#include <optional>
#include <string>
#include <vector>

#include "AttemptLimiter.h"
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
    ServiceReply Delete(const ServiceRequest& request);
    ServiceReply SetComment(const ServiceRequest& request);
    ServiceReply EditLink(const ServiceRequest& request);

    // The picture and the owner as the request names them; a refusal, or an empty reply with `picture` found.
    ServiceReply CheckPicture(const std::string& client, const std::string& imageId, const std::string& userId,
                              const std::string& key, std::optional<Picture>& picture);

    PictureStore& store_;
    SiteSettings settings_;
    AttemptLimiter wrongKeys_;
};
