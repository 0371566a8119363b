#include "service/ServiceClient.h"

#include "base/Texts.h"
#include "base/WebAddress.h"
#include "service/JsonParser.h"
#include "service/ParamExtracter.h"

namespace {
// A member is present when GetParam finds it: a non-empty string, a number, an object or an array.
bool Present(const NameValueList& list, const wchar_t* name, std::wstring& value) {
    return GetParam(name, &list, value) == 0;
}

bool Present(const NameValueList& list, const wchar_t* name) {
    std::wstring ignored;
    return Present(list, name, ignored);
}
} // namespace

UploadReply ReadUploadReply(const std::wstring& reply) {
    UploadReply read;
    NameValueList list;
    if (!ParseJsonObject(reply, &list))
        return read;
    std::wstring value;
    if (Present(list, L"success", value)) {
        NameValueList success;
        if (ParseJsonObject(value, &success) && Present(success, L"image_id", read.imageId) &&
            Present(success, L"text", read.link))
            read.kind = UploadReply::Kind::Accepted;
        return read;
    }
    if (Present(list, L"error", value)) {
        read.kind = UploadReply::Kind::Refused;
        NameValueList error;
        if (ParseJsonObject(value, &error))
            Present(error, L"text", read.error);
    }
    return read;
}

ServiceClient::ServiceClient(const std::wstring& baseUrl, HttpTransport& transport, RequestIdentity& identity,
                             RequestPrompts& prompts)
    : endpoints_(baseUrl), transport_(transport), identity_(identity), prompts_(prompts) {}

std::optional<std::wstring> ServiceClient::PostUpload(const std::wstring& key, const std::wstring& fileName,
                                                      const std::string& bytes) {
    return PostWithAttempts(transport_, endpoints_.upload, UploadBody(identity_.UserId(), key, fileName, bytes),
                            SettingsFor(ServiceRequest::Upload));
}

std::optional<std::wstring> ServiceClient::SendHistoryCheck(const std::vector<std::wstring>& imageIds) {
    if (imageIds.empty())
        return std::nullopt;
    return PostWithAttempts(transport_, endpoints_.historyCheck, HistoryCheckBody(identity_.UserId(), imageIds),
                            SettingsFor(ServiceRequest::HistoryCheck));
}

bool ServiceClient::DeleteImage(const std::wstring& imageId, const std::wstring& key) {
    std::optional<std::wstring> reply =
        PostWithAttempts(transport_, endpoints_.deleteImage, DeleteBody(identity_.UserId(), imageId, key),
                         SettingsFor(ServiceRequest::Delete));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        prompts_.ShowWarning(DeleteErrorCaptionString, DeleteFailedString);
        return false;
    }
    return Present(list, L"success");
}

RequestResult ServiceClient::SendComment(const std::wstring& imageId, const std::wstring& key,
                                         const std::wstring& comment) {
    std::optional<std::wstring> reply =
        PostWithAttempts(transport_, endpoints_.setComment, CommentBody(identity_.UserId(), imageId, key, comment),
                         SettingsFor(ServiceRequest::SetComment));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        prompts_.ShowWarning(CommentErrorCaptionString, CommentFailedString);
        return {false, true};
    }
    return {Present(list, L"success"), false};
}

RequestResult ServiceClient::RequestEditLink(const std::wstring& imageId, const std::wstring& key) {
    std::optional<std::wstring> reply =
        PostWithAttempts(transport_, endpoints_.editLink, EditLinkBody(identity_.UserId(), imageId, key),
                         SettingsFor(ServiceRequest::EditLink));
    NameValueList list;
    if (!reply || !ParseJsonObject(*reply, &list)) {
        prompts_.ShowWarning(EditErrorCaptionString, EditFailedString);
        return {false, true};
    }
    std::wstring value;
    if (!Present(list, L"success", value))
        return {false, false};
    NameValueList success;
    if (!ParseJsonObject(value, &success)) {
        prompts_.ShowWarning(EditErrorCaptionString, EditFailedString);
        return {false, true};
    }
    std::wstring link;
    // An address from the service reaches the shell only as an http or https address; anything else counts as no
    // link, which the caller reports.
    if (!Present(success, L"link", link) || !IsWebAddress(link))
        return {false, false};
    prompts_.OpenWebAddress(link);
    return {true, false};
}
