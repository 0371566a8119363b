#include "service/ServiceRequests.h"

#include <nlohmann/json.hpp>

#include "base/Utf8.h"
#include "base/WebAddress.h"
#include "service/ReplyText.h"

namespace {
using Json = nlohmann::ordered_json;

std::string Compact(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}
} // namespace

TransportSettings SettingsFor(ServiceRequest request) {
    switch (request) {
    case ServiceRequest::Upload:
        return {3, 2000, 5000};
    case ServiceRequest::EditLink:
        return {5, 3000, 5000};
    case ServiceRequest::HistoryCheck:
    case ServiceRequest::Delete:
    case ServiceRequest::SetComment:
        break;
    }
    return {3, 3000, 5000};
}

ServiceEndpoints::ServiceEndpoints(const std::wstring& baseUrl)
    : upload(baseUrl + L"/upload/"), setComment(upload + L"setcomment/"), deleteImage(upload + L"delete/"),
      historyCheck(upload + L"history/"), editLink(baseUrl + L"/edit/get/") {}

std::wstring ChooseServiceBaseUrl(const std::wstring& stored, const std::wstring& builtIn) {
    if (!IsWebAddress(stored))
        return builtIn;
    std::wstring base = stored;
    while (base.back() == L'/')
        base.pop_back();
    return base;
}

std::wstring ImageIdFromLink(const std::wstring& link) {
    const size_t slash = link.rfind(L'/');
    return slash == std::wstring::npos ? link : link.substr(slash + 1);
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring KeyText(std::uint32_t key) {
    return std::to_wstring(key);
}

std::string HistoryCheckJson(const std::wstring& userId, const std::vector<std::wstring>& imageIds) {
    Json images = Json::array();
    for (const std::wstring& id : imageIds)
        images.push_back(Json{{"id", ToUtf8(id)}});
    Json history;
    history["user"] = Json{{"id", ToUtf8(userId)}};
    history["image"] = std::move(images);
    return Compact(history);
}

std::string CommentJson(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key,
                        const std::wstring& comment) {
    Json json;
    json["user_id"] = ToUtf8(userId);
    json["picture_id"] = ToUtf8(imageId);
    json["key"] = ToUtf8(key);
    json["comment"] = ToUtf8(comment);
    return Compact(json);
}

FormDataBody UploadBody(const std::wstring& userId, const std::wstring& key, const std::wstring& fileName,
                        const std::string& bytes) {
    FormDataBody body;
    body.AddField("UserID", ToUtf8(userId));
    body.AddField("key", ToUtf8(key));
    body.AddField("format", "json");
    body.AddFile("img", ToUtf8(fileName), "image/jpeg", bytes);
    return body;
}

FormDataBody HistoryCheckBody(const std::wstring& userId, const std::vector<std::wstring>& imageIds) {
    FormDataBody body;
    body.AddJson("history", HistoryCheckJson(userId, imageIds));
    return body;
}

FormDataBody DeleteBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key) {
    FormDataBody body;
    body.AddField("UserID", ToUtf8(userId));
    body.AddField("image", ToUtf8(imageId));
    body.AddField("key", ToUtf8(key));
    body.AddField("format", "json");
    return body;
}

FormDataBody CommentBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key,
                         const std::wstring& comment) {
    FormDataBody body;
    body.AddJson("comment", CommentJson(userId, imageId, key, comment));
    return body;
}

FormDataBody EditLinkBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key) {
    FormDataBody body;
    body.AddField("user_id", ToUtf8(userId));
    body.AddField("picture_id", ToUtf8(imageId));
    body.AddField("key", ToUtf8(key));
    return body;
}

std::optional<std::wstring> PostWithAttempts(HttpTransport& transport, const std::wstring& url,
                                             const FormDataBody& body, const TransportSettings& settings) {
    FormDataBody::Built built = body.Build();
    HttpPost post;
    post.url = url;
    post.contentType = std::move(built.contentType);
    post.body = std::make_shared<const std::string>(std::move(built.body));
    post.connectTimeoutMs = settings.connectTimeoutMs;
    post.readTimeoutMs = settings.readTimeoutMs;
    for (int attempt = 0; attempt < settings.attempts; ++attempt) {
        HttpAttempt result = transport.Post(post);
        if (result.completed)
            return ReplyText(result.body, result.contentType);
    }
    return std::nullopt;
}
