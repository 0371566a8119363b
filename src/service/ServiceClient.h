#pragma once
// The requests to the image-hosting service and what their replies mean: the upload's pass and its reply, and the
// history check, delete, comment and edit-link requests about earlier uploads. A request asks the program only for
// who it speaks for and tells the user only through its prompts; what it learns comes back as its result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/HttpTransport.h"
#include "service/ServiceRequests.h"

// Who the requests speak for.
class RequestIdentity {
public:
    // The stored user id, read afresh for every request; empty when there is none.
    virtual std::wstring UserId() = 0;
    // A fresh random upload key, 0 to 2147483646.
    virtual std::uint32_t NextUploadKey() = 0;

protected:
    ~RequestIdentity() = default;
};

// What a request about an earlier upload tells the user.
class RequestPrompts {
public:
    // A warning box about the service.
    virtual void ShowWarning(const std::wstring& caption, const std::wstring& text) = 0;
    // Opens an http or https address with the shell.
    virtual void OpenWebAddress(const std::wstring& address) = 0;

protected:
    ~RequestPrompts() = default;
};

// What an upload's reply says.
struct UploadReply {
    enum class Kind { Unreadable, Accepted, Refused };
    Kind kind = Kind::Unreadable;
    std::wstring imageId; // Accepted: as the service sent it
    std::wstring link;    // Accepted
    std::wstring error;   // Refused: the service's text, maybe empty
};
// "success" with "image_id" and "text" is an acceptance; "error" a refusal with the text of its "text", if any.
UploadReply ReadUploadReply(const std::wstring& reply);

// A comment or edit request's outcome; on failure also whether the request has already told the user.
struct RequestResult {
    bool ok = false;
    bool warningShown = false;
};

class ServiceClient {
public:
    ServiceClient(const std::wstring& baseUrl, HttpTransport& transport, RequestIdentity& identity,
                  RequestPrompts& prompts);

    // One pass of an upload: the picture's bytes under the key, in up to 3 attempts. The reply text, or no value
    // when every attempt failed.
    std::optional<std::wstring> PostUpload(const std::wstring& key, const std::wstring& fileName,
                                           const std::string& bytes);
    // The reply text, or no value when every attempt failed or there are no ids (then nothing is sent).
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds);
    // Each request about an earlier upload proves with its key, the one stored with its record (maybe empty), that
    // this client made it.
    // True when the service confirmed; the delete warning when no readable reply came.
    bool DeleteImage(const std::wstring& imageId, const std::wstring& key);
    // On success the caller keeps the comment with its record.
    RequestResult SendComment(const std::wstring& imageId, const std::wstring& key, const std::wstring& comment);
    // On success the editor's address has been opened.
    RequestResult RequestEditLink(const std::wstring& imageId, const std::wstring& key);

    // The program is ending: requests fail at once and tell the user nothing more.
    bool Cancelled() const { return transport_.Cancelled(); }
    const ServiceEndpoints& Endpoints() const { return endpoints_; }

private:
    ServiceEndpoints endpoints_;
    HttpTransport& transport_;
    RequestIdentity& identity_;
    RequestPrompts& prompts_;
};
