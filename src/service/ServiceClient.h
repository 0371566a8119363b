#pragma once
// The requests to the image-hosting service and what their replies mean: the upload with its passes, and the
// history check, delete, comment and edit-link requests about earlier uploads. Every failure box goes through the
// host, so that each is shown once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/HttpTransport.h"
#include "service/ServiceRequests.h"
#include "service/UploadFeedback.h"

// An upload the service accepted.
struct AcceptedUpload {
    std::wstring key;     // the pass's upload key, in decimal
    std::wstring imageId; // one the host accepts (AcceptsImageId)
    std::wstring link;
    std::wstring path;        // the uploaded file, deleted once the upload has been handled
    std::string_view picture; // the uploaded bytes, valid during the call that hands them over
};

// What the requests need of the program around them.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    // The stored user id, read afresh for every request; empty when there is none.
    virtual std::wstring UserId() = 0;
    // A fresh random upload key, 0 to 2147483646.
    virtual std::uint32_t NextUploadKey() = 0;
    virtual std::optional<std::string> ReadPicture(const std::wstring& path) = 0;
    virtual void DeletePicture(const std::wstring& path) = 0;
    // Every pass failed: the picture is moved to where it waits for a later upload (Yes), or is left for the client
    // to delete (Full: no room left; No: it could not be moved).
    enum class Kept { Yes, Full, No };
    virtual Kept KeepForLater(const std::wstring& path) = 0;
    // After the upload warning: where the picture went (a file name without its folder).
    virtual void TellKept(const std::wstring& fileName, Kept kept) = 0;
    // The id will name the local record's files and registry entries: a reply with an id the host refuses is
    // unreadable.
    virtual bool AcceptsImageId(const std::wstring& imageId) = 0;
    // Records the upload; the picture file still exists here.
    virtual void UploadAccepted(const AcceptedUpload& upload) = 0;
    // The key stored with the local record of that image id, or empty text.
    virtual std::wstring StoredKey(const std::wstring& imageId) = 0;
    // The service stored a comment: the local record takes it too.
    virtual void CommentStored(const std::wstring& imageId, const std::wstring& comment) = 0;
    // Opens an http or https address with the shell.
    virtual void OpenWebAddress(const std::wstring& address) = 0;
    // A warning box about the service, the application brought to the front first.
    virtual void ShowWarning(const std::wstring& caption, const std::wstring& text) = 0;
};

// A comment or edit request's outcome; on failure also whether the request has already told the user.
struct RequestResult {
    bool ok = false;
    bool warningShown = false;
};

class ServiceClient {
public:
    ServiceClient(const std::wstring& baseUrl, HttpTransport& transport, ServiceHost& host, UploadFeedback& feedback);

    // Up to 5 passes, each with a fresh key, until the service accepts; a warning when none did. An accepted file is
    // deleted; one that was not is kept for later by the host, or deleted when the host cannot keep it. True when
    // accepted.
    bool UploadPicture(const std::wstring& path);
    // A picture kept for later, sent again in one pass without any window or box; deleted once accepted.
    enum class QuietResult { Accepted, Refused, NoReply };
    QuietResult UploadQuietly(const std::wstring& path);
    // The reply text, or no value when every attempt failed or there are no ids (then nothing is sent).
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds);
    // True when the service confirmed; the delete warning when no readable reply came.
    bool DeleteImage(const std::wstring& imageId);
    RequestResult SendComment(const std::wstring& imageId, const std::wstring& comment);
    RequestResult RequestEditLink(const std::wstring& imageId);

    const ServiceEndpoints& Endpoints() const { return endpoints_; }

private:
    std::optional<std::wstring> PostUpload(const std::wstring& key, const std::wstring& fileName,
                                           const std::string& bytes);
    bool HandleUploadReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                           const std::string& bytes, bool quiet, std::wstring& errorText);

    ServiceEndpoints endpoints_;
    HttpTransport& transport_;
    ServiceHost& host_;
    UploadFeedback& feedback_;
};
