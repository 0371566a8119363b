#include "Requests.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "Jpeg.h"
#include "RequestJson.h"
#include "Tokens.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr size_t kPlainFieldLimit = 256;
constexpr std::int64_t kEditSecretSeconds = 24 * 60 * 60;

const MultipartPart* PlainField(const std::vector<MultipartPart>& parts, const char* name) {
    const MultipartPart* part = FindPart(parts, name);
    return part && part->content.size() <= kPlainFieldLimit ? part : nullptr;
}

bool Owns(const Picture& picture, const std::string& userId, const std::string& key) {
    bool sameUser = SecretsEqual(picture.userId, userId);
    bool sameKey = SecretsEqual(picture.key, key);
    return sameUser && sameKey;
}

ServiceReply Missing(const char* name) {
    return Failed("missing_field", std::string("В запросе нет поля «") + name + "»", name);
}

ServiceReply BadUserId() {
    return Failed("bad_user_id", "Неверный идентификатор пользователя");
}
ServiceReply BadImageId() {
    return Failed("bad_image_id", "Неверный идентификатор изображения");
}
ServiceReply NotFound() {
    return Failed("not_found", "Изображение не найдено");
}
ServiceReply Deleted() {
    return Failed("not_found", "Изображение удалено");
}
ServiceReply WrongKey() {
    return Failed("wrong_key", "Неверный идентификатор пользователя или ключ");
}
ServiceReply BadJson(const std::string& detail) {
    return Failed("bad_json", "Неверные данные запроса", detail);
}

} // namespace

ServiceRequests::ServiceRequests(PictureStore& store, SiteSettings settings)
    : store_(store), settings_(std::move(settings)) {}

// Wrong keys are counted for the picture and, unless it is this machine, for the address; either one past its most
// waits out its window, the right key included, so that keys cannot be tried at speed.
ServiceReply ServiceRequests::CheckPicture(const std::string& client, const std::string& imageId,
                                           const std::string& userId, const std::string& key,
                                           std::optional<Picture>& picture) {
    if (!IsSafeToken(imageId))
        return BadImageId();
    if (!IsUserId(userId))
        return BadUserId();
    std::string pictureSubject = "picture " + imageId;
    std::string clientSubject = IsLoopbackPeer(client) ? std::string() : "address " + client;
    int wait = wrongKeys_.WaitFor(pictureSubject);
    if (!clientSubject.empty())
        wait = std::max(wait, wrongKeys_.WaitFor(clientSubject));
    if (wait > 0)
        return TooManyAttempts(wait);
    if (store_.Find(imageId, picture) == StoreResult::Unavailable)
        return Unavailable();
    if (!picture)
        return NotFound();
    if (!Owns(*picture, userId, key)) {
        wrongKeys_.Failed(pictureSubject);
        if (!clientSubject.empty())
            wrongKeys_.Failed(clientSubject);
        return WrongKey();
    }
    return {};
}

ServiceReply ServiceRequests::Answer(const ServiceRequest& request) {
    if (request.body == BodyStatus::TooLarge) {
        std::string limit = MiB(settings_.maxBodyBytes);
        return Failed("too_large",
                      request.endpoint == Endpoint::Upload
                          ? "Изображение слишком большое для загрузки: не более " + limit + " МБ"
                          : "Запрос слишком большой: не более " + limit + " МБ",
                      request.error);
    }
    if (!request.error.empty())
        return Failed("bad_request", "Сервис не смог прочитать запрос", request.error);
    switch (request.endpoint) {
    case Endpoint::Upload:
        return Upload(request.parts);
    case Endpoint::History:
        return HistoryCheck(request.parts);
    case Endpoint::Delete:
        return Delete(request);
    case Endpoint::Comment:
        return SetComment(request);
    case Endpoint::Edit:
        return EditLink(request);
    }
    return {};
}

ServiceReply ServiceRequests::Upload(const std::vector<MultipartPart>& parts) {
    const MultipartPart* userId = PlainField(parts, "UserID");
    const MultipartPart* key = PlainField(parts, "key");
    const MultipartPart* format = PlainField(parts, "format");
    const MultipartPart* img = FindPart(parts, "img");
    if (!userId)
        return Missing("UserID");
    if (!key)
        return Missing("key");
    if (!format)
        return Missing("format");
    if (!img)
        return Missing("img");
    if (!IsUserId(userId->content))
        return BadUserId();
    if (!IsUploadKey(key->content))
        return Failed("bad_key", "Неверный ключ загрузки");
    if (format->content != "json")
        return Failed("bad_format", "Неподдерживаемый формат ответа", format->content);
    if (!img->isFile)
        return Failed("bad_field", "Поле «img» должно быть файлом");
    PictureInfo info;
    // The declared size is read from the header before anything is kept: a small file can claim a huge picture.
    if (!ReadPictureHeader(img->data, info))
        return Failed("not_jpeg", "Файл не является изображением JPEG");
    if (!WithinLimits(info, settings_.pictures)) {
        const PictureLimits& limits = settings_.pictures;
        std::string size = std::to_string(info.width) + "x" + std::to_string(info.height);
        if (info.width > limits.maxSide || info.height > limits.maxSide)
            return Failed(
                "image_too_large",
                "Изображение слишком большое: не более " + std::to_string(limits.maxSide) + " точек по стороне", size);
        return Failed("image_too_large",
                      "Изображение слишком большое: не более " + std::to_string(limits.maxPixels / 1000000) +
                          " мегапикселей",
                      size);
    }
    std::string id;
    bool replayed = false;
    StoreResult stored = store_.Add(userId->content, key->content, img->data, info, id, replayed);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "сохранить изображение");
    Json success;
    success["image_id"] = id;
    success["text"] = settings_.publicUrl + "/file/" + id;
    return Success(success, (replayed ? "accepted again " : "accepted ") + id + " " + std::to_string(info.width) + "x" +
                                std::to_string(info.height) + " " + std::to_string(img->data.Size()) + " bytes");
}

ServiceReply ServiceRequests::HistoryCheck(const std::vector<MultipartPart>& parts) {
    const MultipartPart* part = FindPart(parts, "history");
    if (!part)
        return Missing("history");
    HistoryCheckRequest request;
    switch (ReadHistoryCheck(part->content, request)) {
    case HistoryCheckFault::None:
        break;
    case HistoryCheckFault::NotAnObject:
        return BadJson("history is not a JSON object of at most 8 MiB");
    case HistoryCheckFault::NoUserObject:
        return BadJson("no user object");
    case HistoryCheckFault::BadUserId:
        return BadUserId();
    case HistoryCheckFault::NoImageArray:
        return BadJson("no image array");
    case HistoryCheckFault::TooManyIds:
        return Failed("too_many_ids", "Слишком много изображений в запросе");
    case HistoryCheckFault::EntryWithoutId:
        return BadJson("an image entry without a string id");
    }

    // One look-up for the whole list; a storage out of reach must not report every picture gone.
    std::vector<std::string> asked;
    for (const std::string& id : request.imageIds)
        if (IsSafeToken(id))
            asked.push_back(id);
    std::vector<std::string> keptList;
    StoreResult looked = store_.Kept(asked, keptList);
    if (looked != StoreResult::Done)
        return StorageReply(looked, "проверить историю");
    std::unordered_set<std::string> kept(keptList.begin(), keptList.end());
    Json gone = Json::array();
    for (const std::string& id : request.imageIds)
        if (!kept.count(id))
            gone.push_back(Json{{"id", id}});
    std::string note = "checked " + std::to_string(request.imageIds.size()) + ", gone " + std::to_string(gone.size());
    return {Json{{"image", gone}}, note};
}

ServiceReply ServiceRequests::Delete(const ServiceRequest& request) {
    const std::vector<MultipartPart>& parts = request.parts;
    const MultipartPart* userId = PlainField(parts, "UserID");
    const MultipartPart* image = PlainField(parts, "image");
    const MultipartPart* key = PlainField(parts, "key");
    const MultipartPart* format = PlainField(parts, "format");
    if (!userId)
        return Missing("UserID");
    if (!image)
        return Missing("image");
    if (!key)
        return Missing("key");
    if (!format)
        return Missing("format");
    if (format->content != "json")
        return Failed("bad_format", "Неподдерживаемый формат ответа", format->content);
    std::optional<Picture> picture;
    ServiceReply refusal = CheckPicture(request.client, image->content, userId->content, key->content, picture);
    if (!refusal.json.is_null())
        return refusal;
    // Deleting twice confirms again: the client's history and the service agree either way.
    if (!picture->deleted) {
        StoreResult deleted = store_.MarkDeleted(picture->id);
        if (deleted != StoreResult::Done)
            return StorageReply(deleted, "удалить изображение");
    }
    return Success(Json{{"image_id", picture->id}}, "deleted " + picture->id);
}

ServiceReply ServiceRequests::SetComment(const ServiceRequest& sent) {
    const MultipartPart* part = FindPart(sent.parts, "comment");
    if (!part)
        return Missing("comment");
    CommentRequest request;
    switch (ReadCommentRequest(part->content, request)) {
    case CommentFault::None:
        break;
    case CommentFault::NotAnObject:
        return BadJson("comment is not a JSON object of at most 128 KiB");
    case CommentFault::NotStrings:
        return BadJson("user_id, picture_id, key and comment must be strings");
    }
    if (request.comment.size() > kCommentLimit)
        return Failed("comment_too_long",
                      "Комментарий слишком длинный: не более " + std::to_string(kCommentLimit) + " байт");
    std::optional<Picture> picture;
    ServiceReply refusal = CheckPicture(sent.client, request.pictureId, request.userId, request.key, picture);
    if (!refusal.json.is_null())
        return refusal;
    if (picture->deleted)
        return Deleted();
    StoreResult stored = store_.SetComment(picture->id, request.comment);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "сохранить комментарий");
    return Success(Json{{"image_id", picture->id}},
                   "comment " + picture->id + " " + std::to_string(request.comment.size()) + " bytes");
}

ServiceReply ServiceRequests::EditLink(const ServiceRequest& request) {
    const std::vector<MultipartPart>& parts = request.parts;
    const MultipartPart* userId = PlainField(parts, "user_id");
    const MultipartPart* pictureId = PlainField(parts, "picture_id");
    const MultipartPart* key = PlainField(parts, "key");
    if (!userId)
        return Missing("user_id");
    if (!pictureId)
        return Missing("picture_id");
    if (!key)
        return Missing("key");
    std::optional<Picture> picture;
    ServiceReply refusal = CheckPicture(request.client, pictureId->content, userId->content, key->content, picture);
    if (!refusal.json.is_null())
        return refusal;
    if (picture->deleted)
        return Deleted();
    std::string secret = NewSecret();
    StoreResult stored = store_.AddEditSecret(secret, picture->id, Now() + kEditSecretSeconds);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "открыть редактор");
    return Success(Json{{"link", settings_.publicUrl + "/edit/" + picture->id + "?secret=" + secret}},
                   "editor " + picture->id);
}
