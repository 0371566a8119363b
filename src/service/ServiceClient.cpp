#include "service/ServiceClient.h"

#include "base/Texts.h"
#include "base/WebAddress.h"
#include "service/JsonParser.h"
#include "service/ParamExtracter.h"

namespace {
constexpr int kUploadPasses = 5;

// A member is present when GetParam finds it: a non-empty string, a number, an object or an array.
bool Present(const NameValueList& list, const wchar_t* name, std::wstring& value) {
    return GetParam(name, &list, value) == 0;
}

bool Present(const NameValueList& list, const wchar_t* name) {
    std::wstring ignored;
    return Present(list, name, ignored);
}
} // namespace

ServiceClient::ServiceClient(const std::wstring& baseUrl, HttpTransport& transport, ServiceHost& host,
                             UploadFeedback& feedback)
    : endpoints_(baseUrl), transport_(transport), host_(host), feedback_(feedback) {}

bool ServiceClient::UploadPicture(const std::wstring& path) {
    bool accepted = false;
    std::wstring errorText;
    // Read once for all passes; a file that cannot be read is never sent.
    if (std::optional<std::string> bytes = host_.ReadPicture(path)) {
        const std::wstring fileName = FileNameOf(path);
        for (int pass = 0; pass < kUploadPasses && !accepted; ++pass) {
            const std::wstring key = KeyText(host_.NextUploadKey());
            feedback_.StartUploadAnimation();
            std::optional<std::wstring> reply = PostUpload(key, fileName, *bytes);
            feedback_.StopUploadAnimation();
            errorText.clear();
            if (reply && !reply->empty())
                accepted = HandleUploadReply(*reply, key, path, *bytes, false, errorText);
        }
    }
    if (accepted) {
        host_.DeletePicture(path);
        return true;
    }
    // Kept before the box is shown: a program ended under the box must not lose the picture.
    const ServiceHost::Kept kept = host_.KeepForLater(path);
    if (kept != ServiceHost::Kept::Yes)
        host_.DeletePicture(path);
    host_.ShowWarning(UploadErrorCaptionString, errorText.empty() ? UploadFailedString : errorText);
    host_.TellKept(FileNameOf(path), kept);
    return false;
}

ServiceClient::QuietResult ServiceClient::UploadQuietly(const std::wstring& path) {
    std::optional<std::string> bytes = host_.ReadPicture(path);
    if (!bytes)
        return QuietResult::Refused;
    const std::wstring key = KeyText(host_.NextUploadKey());
    feedback_.StartUploadAnimation();
    std::optional<std::wstring> reply = PostUpload(key, FileNameOf(path), *bytes);
    feedback_.StopUploadAnimation();
    if (!reply)
        return QuietResult::NoReply;
    std::wstring ignored;
    if (reply->empty() || !HandleUploadReply(*reply, key, path, *bytes, true, ignored))
        return QuietResult::Refused;
    host_.DeletePicture(path);
    return QuietResult::Accepted;
}

std::optional<std::wstring> ServiceClient::PostUpload(const std::wstring& key, const std::wstring& fileName,
                                                      const std::string& bytes) {
    FormDataBody body = UploadBody(host_.UserId(), key, fileName, bytes);
    // Set around the attempts only: the reply is handled with the flag clear again.
    const bool previous = feedback_.SetUploadInProgress(true);
    std::optional<std::wstring> reply =
        PostWithAttempts(transport_, endpoints_.upload, body, SettingsFor(ServiceRequest::Upload));
    feedback_.SetUploadInProgress(previous);
    return reply;
}

bool ServiceClient::HandleUploadReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                                      const std::string& bytes, bool quiet, std::wstring& errorText) {
    NameValueList list;
    if (!ParseJsonObject(reply, &list))
        return false;
    std::wstring value;
    if (Present(list, L"success", value)) {
        NameValueList success;
        AcceptedUpload upload;
        if (!ParseJsonObject(value, &success) || !Present(success, L"image_id", upload.imageId) ||
            !Present(success, L"text", upload.link))
            return false;
        // The id names files and registry entries here: one the host refuses makes the reply unreadable.
        if (!host_.AcceptsImageId(upload.imageId))
            return false;
        upload.key = key;
        upload.path = path;
        upload.picture = bytes;
        host_.UploadAccepted(upload);
        if (!quiet && !transport_.Cancelled())
            feedback_.ShowUploadResult(upload.link);
        return true;
    }
    if (Present(list, L"error", value)) {
        NameValueList error;
        if (ParseJsonObject(value, &error))
            Present(error, L"text", errorText);
    }
    return false;
}

std::optional<std::wstring> ServiceClient::SendHistoryCheck(const std::vector<std::wstring>& imageIds) {
    if (imageIds.empty())
        return std::nullopt;
    return PostWithAttempts(transport_, endpoints_.historyCheck, HistoryCheckBody(host_.UserId(), imageIds),
                            SettingsFor(ServiceRequest::HistoryCheck));
}

bool ServiceClient::DeleteImage(const std::wstring& imageId) {
    std::optional<std::wstring> reply = PostWithAttempts(transport_, endpoints_.deleteImage,
                                                         DeleteBody(host_.UserId(), imageId, host_.StoredKey(imageId)),
                                                         SettingsFor(ServiceRequest::Delete));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        host_.ShowWarning(DeleteErrorCaptionString, DeleteFailedString);
        return false;
    }
    return Present(list, L"success");
}

RequestResult ServiceClient::SendComment(const std::wstring& imageId, const std::wstring& comment) {
    std::optional<std::wstring> reply = PostWithAttempts(
        transport_, endpoints_.setComment, CommentBody(host_.UserId(), imageId, host_.StoredKey(imageId), comment),
        SettingsFor(ServiceRequest::SetComment));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        host_.ShowWarning(CommentErrorCaptionString, CommentFailedString);
        return {false, true};
    }
    if (!Present(list, L"success"))
        return {false, false};
    host_.CommentStored(imageId, comment);
    return {true, false};
}

RequestResult ServiceClient::RequestEditLink(const std::wstring& imageId) {
    std::optional<std::wstring> reply = PostWithAttempts(
        transport_, endpoints_.editLink, EditLinkBody(host_.UserId(), imageId, host_.StoredKey(imageId)),
        SettingsFor(ServiceRequest::EditLink));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        host_.ShowWarning(EditErrorCaptionString, EditFailedString);
        return {false, true};
    }
    std::wstring value;
    if (!Present(list, L"success", value))
        return {false, false};
    NameValueList success;
    if (!ParseJsonObject(value, &success)) {
        host_.ShowWarning(EditErrorCaptionString, EditFailedString);
        return {false, true};
    }
    std::wstring link;
    // An address from the service reaches the shell only as an http or https address; anything else counts as no
    // link, which the caller reports.
    if (!Present(success, L"link", link) || !IsWebAddress(link))
        return {false, false};
    host_.OpenWebAddress(link);
    return {true, false};
}
