#pragma once
// The five requests to the image-hosting service on the wire: addresses, transport settings and bodies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/FormData.h"
#include "service/HttpTransport.h"

enum class ServiceRequest { Upload, HistoryCheck, Delete, SetComment, EditLink };

struct TransportSettings {
    int attempts = 0;
    unsigned connectTimeoutMs = 0;
    unsigned readTimeoutMs = 0;
};
TransportSettings SettingsFor(ServiceRequest request);

// Built by plain concatenation from a base address without a trailing slash.
struct ServiceEndpoints {
    explicit ServiceEndpoints(const std::wstring& baseUrl);
    std::wstring upload;       // base + "/upload/"
    std::wstring setComment;   // upload + "setcomment/"
    std::wstring deleteImage;  // upload + "delete/"
    std::wstring historyCheck; // upload + "history/"
    std::wstring editLink;     // base + "/edit/get/"
};

// The "ServiceUrl" override when it is an http or https address (trailing slashes dropped), else the built-in one.
std::wstring ChooseServiceBaseUrl(const std::wstring& stored, const std::wstring& builtIn);

// The part of a picture's link after its last "/", or the whole link when it has none.
std::wstring ImageIdFromLink(const std::wstring& link);
// The file's name without its folder (after the last "\" or "/").
std::wstring FileNameOf(const std::wstring& path);
std::wstring KeyText(std::uint32_t key);

// The JSON parts: compact, members in this order, every value a string.
// {"user":{"id":U},"image":[{"id":A},...]}
std::string HistoryCheckJson(const std::wstring& userId, const std::vector<std::wstring>& imageIds);
// {"user_id":U,"picture_id":I,"key":K,"comment":C}
std::string CommentJson(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key,
                        const std::wstring& comment);

// Parts in body order: UserID, key, format = "json" (plain fields); img (file part, image/jpeg). The body refers to
// the bytes: keep them until it is built.
FormDataBody UploadBody(const std::wstring& userId, const std::wstring& key, const std::wstring& fileName,
                        const std::string& bytes);
// history (JSON part).
FormDataBody HistoryCheckBody(const std::wstring& userId, const std::vector<std::wstring>& imageIds);
// UserID, image, key, format = "json" (plain fields).
FormDataBody DeleteBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key);
// comment (JSON part).
FormDataBody CommentBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key,
                         const std::wstring& comment);
// user_id, picture_id, key (plain fields; no format field).
FormDataBody EditLinkBody(const std::wstring& userId, const std::wstring& imageId, const std::wstring& key);

// Posts the body up to `settings.attempts` times without pauses; the first completed attempt ends the loop and its
// body (UTF-8) is the reply. No value when every attempt failed.
std::optional<std::wstring> PostWithAttempts(HttpTransport& transport, const std::wstring& url,
                                             const FormDataBody& body, const TransportSettings& settings);
