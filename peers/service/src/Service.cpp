#include "Service.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unordered_set>
#include <utility>

#include "Jpeg.h"
#include "OpenPictureStore.h"
#include "Pages.h"
#include "RequestJson.h"
#include "Tokens.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr size_t kPlainFieldLimit = 256;
constexpr size_t kCommentLimit = 16384;
constexpr size_t kRecordLimit = 200;
constexpr size_t kDrainLimit = size_t{256} << 20;
constexpr size_t kRecordedValueLimit = 65536;
constexpr std::int64_t kEditSecretSeconds = 24 * 60 * 60;
const char* const kJsonType = "application/json; charset=utf-8";
const char* const kHtmlType = "text/html; charset=utf-8";

// What the logger adds to the request's line; httplib runs routing, handler and logger on one thread.
struct RequestNote {
    std::chrono::steady_clock::time_point start;
    std::string text;
};
thread_local RequestNote tNote;

void Note(std::string text) {
    tNote.text = std::move(text);
}

std::string Dump(const Json& json, bool pretty = false) {
    // Replace rather than throw on bytes that are not UTF-8: some values are echoed from the request.
    return json.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

std::string MiB(size_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20);
}

// A request line for the log: printable ASCII only, so that a path cannot forge lines.
std::string Printable(const std::string& text, size_t limit = 200) {
    std::string out;
    for (char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out;
}

void SendPage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, kHtmlType);
}

enum class BodyStatus { Ok, TooLarge, Broken };

// Reads the whole body, at most `limit` bytes. httplib would take a multipart body apart itself and keep only some of
// each part's headers (not its transfer encoding); its reader picks that path from the request's Content-Type at the
// moment of reading, so the type is set aside while the raw bytes are read and put back afterwards. The Request
// object behind the const reference is httplib's own mutable one.
BodyStatus ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    size_t limit, std::string& body) {
    body.clear();
    auto& headers = const_cast<httplib::Request&>(req).headers;
    std::string contentType = req.get_header_value("Content-Type");
    bool multipart = req.is_multipart_form_data();
    if (multipart) {
        headers.erase("Content-Type");
        headers.emplace("Content-Type", "application/octet-stream");
    }
    // Past the limit the rest is read and dropped, so that the sender gets to read the refusal; a sender that does
    // not stop within kDrainLimit more bytes is cut off.
    bool overLimit = false;
    size_t dropped = 0;
    bool ok = reader([&](const char* data, size_t size) {
        if (!overLimit && body.size() + size > limit) {
            overLimit = true;
            body.clear();
            body.shrink_to_fit();
        }
        if (overLimit) {
            dropped += size;
            return dropped <= kDrainLimit;
        }
        body.append(data, size);
        return true;
    });
    if (multipart) {
        headers.erase("Content-Type");
        headers.emplace("Content-Type", contentType);
    }
    // httplib answers 413 for a declared length over the limit after draining it; the reply is ours to write.
    bool tooLarge = overLimit || res.status == 413;
    res.status = 200;
    if (ok && !tooLarge)
        return BodyStatus::Ok;
    body.clear();
    return tooLarge ? BodyStatus::TooLarge : BodyStatus::Broken;
}

const MultipartPart* PlainField(const std::vector<MultipartPart>& parts, const char* name) {
    const MultipartPart* part = FindPart(parts, name);
    return part && part->content.size() <= kPlainFieldLimit ? part : nullptr;
}

bool Owns(const Picture& picture, const std::string& userId, const std::string& key) {
    bool sameUser = SecretsEqual(picture.userId, userId);
    bool sameKey = SecretsEqual(picture.key, key);
    return sameUser && sameKey;
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string IsoTime() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The huge reply: one JSON object whose link is padded to the requested size.
class HugeBody {
public:
    explicit HugeBody(size_t size) : size_(size) {}
    size_t Size() const { return size_; }
    char At(size_t offset) const {
        static const std::string head = "{\"success\":{\"image_id\":\"huge\",\"text\":\"http://";
        static const std::string tail = "\"}}";
        if (offset < head.size())
            return head[offset];
        if (offset >= size_ - tail.size())
            return tail[offset - (size_ - tail.size())];
        return 'x';
    }

private:
    size_t size_;
};
} // namespace

// The JSON reply of a service request; `note` goes to the log line. 503 when the storage was out of reach.
struct ServiceReply {
    Json json;
    std::string note;
    int status = 200;
};

namespace {
void SendReply(httplib::Response& res, const ServiceReply& reply, bool pretty);
void SendUnavailablePage(httplib::Response& res);

Service::LogSink StderrSink() {
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(*mutex);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
}
} // namespace

Service::Service(ServiceOptions options, LogSink log)
    : options_(std::move(options)), log_(log ? std::move(log) : StderrSink()), server_(new httplib::Server) {}

Service::~Service() {
    Stop();
}

bool Service::Bind(std::string& error) {
    store_ = OpenPictureStore(options_, storageDescription_, error);
    if (!store_)
        return false;
    for (const FailureSetting& setting : options_.failures)
        modes_.Apply(setting);
    modes_.SetGone(options_.goneIds, options_.goneAll);

    size_t threads = options_.threads;
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // httplib's default also sets SO_REUSEPORT, which would let a second service share the port unnoticed.
    server_->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Idle keep-alive connections hold a worker until this passes, also at shutdown.
    server_->set_keep_alive_timeout(2);
    server_->set_read_timeout(10);
    server_->set_write_timeout(10);
    server_->set_tcp_nodelay(true);
    server_->set_payload_max_length(options_.maxBodyBytes);
    Route();

    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
    } else {
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    publicUrl_ = options_.publicUrl.empty() ? "http://" + host + ":" + std::to_string(port_) : options_.publicUrl;
    return true;
}

bool Service::Run() {
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        if (stopping_)
            return true;
        running_ = true;
    }
    bool ok = server_->listen_after_bind();
    {
        std::lock_guard<std::mutex> lock(runMutex_);
        running_ = false;
    }
    runEnded_.notify_all();
    return ok;
}

void Service::Stop() {
    modes_.Shutdown();
    std::unique_lock<std::mutex> lock(runMutex_);
    stopping_ = true;
    // httplib's stop does nothing until its accept loop has started, so keep asking until Run has returned.
    while (running_) {
        server_->stop();
        runEnded_.wait_for(lock, std::chrono::milliseconds(20));
    }
}

void Service::Route() {
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    httplib::Server& s = *server_;

    s.set_pre_routing_handler([](const Request&, Response&) {
        tNote.start = std::chrono::steady_clock::now();
        tNote.text.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const Request& req, const Response& res) { Log(req, res); });
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (!res.body.empty() || res.content_length_ > 0)
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(res.status == 404 ? NotFoundPage() : "<!DOCTYPE html><p>Ошибка " + std::to_string(res.status),
                        kHtmlType);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const Request&, Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Note(std::string("exception: ") + e.what());
        } catch (...) {
            Note("exception");
        }
        res.status = 500;
        res.set_content("<!DOCTYPE html><p>Внутренняя ошибка сервиса", kHtmlType);
    });

    for (Endpoint endpoint : kEndpoints)
        s.Post(EndpointPath(endpoint),
               [this, endpoint](const Request& req, Response& res, const ContentReader& reader) {
                   HandleRequest(endpoint, req, res, reader);
               });

    s.Get("/", [](const Request&, Response& res) { SendPage(res, 200, IndexPage()); });
    s.Get("/help/?", [](const Request& req, Response& res) {
        SendPage(res, 200, HelpPage(req.get_param_value("ver"), req.get_param_value("UserID")));
    });
    s.Get("/file/([^/]+)", [this](const Request& req, Response& res) { PicturePage(req, res); });
    s.Get("/image/([^/]+)\\.jpg", [this](const Request& req, Response& res) { RawImage(req, res); });
    s.Get("/edit/([^/]+)", [this](const Request& req, Response& res) { Editor(req, res); });
    s.Post("/edit/([^/]+)/image", [this](const Request& req, Response& res, const ContentReader& reader) {
        EditorSave(true, req, res, reader);
    });
    s.Post("/edit/([^/]+)/comment", [this](const Request& req, Response& res, const ContentReader& reader) {
        EditorSave(false, req, res, reader);
    });

    if (!options_.admin)
        return;
    for (const char* action : {"state", "requests"})
        s.Get(std::string("/admin/") + action,
              [this, action](const Request& req, Response& res) { Admin(action, req, res, nullptr); });
    for (const char* action : {"fail", "gone", "reset", "requests/clear"})
        s.Post(std::string("/admin/") + action,
               [this, action](const Request& req, Response& res, const ContentReader& reader) {
                   Admin(action, req, res, &reader);
               });
}

namespace {
Json ErrorJson(const std::string& code, const std::string& text) {
    Json error;
    error["text"] = text;
    error["code"] = code;
    return Json{{"error", error}};
}

Json RecordParts(const std::vector<MultipartPart>& parts) {
    Json list = Json::array();
    for (const MultipartPart& part : parts) {
        Json item;
        item["name"] = part.name;
        if (part.isFile)
            item["file_name"] = part.fileName;
        item["content_type"] = part.contentType;
        item["transfer_encoding"] = part.transferEncoding;
        item["size"] = part.content.size();
        if (!part.isFile && part.content.size() <= kRecordedValueLimit)
            item["value"] = part.content;
        list.push_back(item);
    }
    return list;
}
} // namespace

void Service::HandleRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
    std::string body;
    BodyStatus status = ReadBody(req, res, reader, options_.maxBodyBytes, body);
    std::vector<MultipartPart> parts;
    std::string parseError;
    if (status == BodyStatus::TooLarge) {
        parseError = "body over " + std::to_string(options_.maxBodyBytes) + " bytes";
    } else if (status == BodyStatus::Broken) {
        parseError = "body not read";
    } else {
        std::string boundary = MultipartBoundary(req.get_header_value("Content-Type"));
        if (boundary.empty())
            parseError = "not a multipart/form-data body with a boundary";
        else
            ParseMultipart(body, boundary, MultipartLimits{}, parts, parseError);
    }
    body.clear();

    FailureRule rule = modes_.Take(endpoint);
    if (options_.admin) {
        Json record;
        record["endpoint"] = EndpointName(endpoint);
        record["path"] = req.path;
        record["reply"] = BehaviourName(rule.behaviour);
        record["content_type"] = req.get_header_value("Content-Type");
        if (!parseError.empty())
            record["error"] = parseError;
        record["parts"] = RecordParts(parts);
        Record(std::move(record));
    }
    if (rule.behaviour != Behaviour::Normal && rule.behaviour != Behaviour::Pretty &&
        rule.behaviour != Behaviour::Dotted) {
        SendFailure(endpoint, rule, res);
        return;
    }

    ServiceReply reply;
    if (status == BodyStatus::TooLarge) {
        std::string text =
            endpoint == Endpoint::Upload
                ? "Изображение слишком большое для загрузки: не более " + MiB(options_.maxBodyBytes) + " МБ"
                : "Запрос слишком большой: не более " + MiB(options_.maxBodyBytes) + " МБ";
        reply = {ErrorJson("too_large", text), "too_large: " + parseError};
    } else if (!parseError.empty()) {
        reply = {ErrorJson("bad_request", "Сервис не смог прочитать запрос"), "bad_request: " + parseError};
    } else {
        switch (endpoint) {
        case Endpoint::Upload:
            reply = Upload(parts);
            break;
        case Endpoint::History:
            reply = HistoryCheck(parts);
            break;
        case Endpoint::Delete:
            reply = Delete(parts);
            break;
        case Endpoint::Comment:
            reply = SetComment(parts);
            break;
        case Endpoint::Edit:
            reply = EditLink(parts);
            break;
        }
    }
    if (rule.behaviour == Behaviour::Dotted && endpoint == Endpoint::Upload && reply.json.contains("success")) {
        Json& success = reply.json["success"];
        success["image_id"] = success.value("image_id", "") + ".jpg";
        success["text"] = success.value("text", "") + ".jpg";
        reply.note = "dotted " + reply.note;
    }
    Note(rule.behaviour == Behaviour::Pretty ? "pretty " + reply.note : reply.note);
    SendReply(res, reply, rule.behaviour == Behaviour::Pretty);
}

namespace {
ServiceReply Missing(const char* name) {
    return {ErrorJson("missing_field", std::string("В запросе нет поля «") + name + "»"),
            std::string("missing_field: ") + name};
}

ServiceReply Failed(const std::string& code, const std::string& text, const std::string& detail = {}) {
    return {ErrorJson(code, text), code + (detail.empty() ? "" : ": " + detail)};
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
ServiceReply Storage(const std::string& what) {
    return Failed("storage", "Сервису не удалось " + what);
}
// The storage did not answer within its bounded wait: an HTTP error, which the client takes as a failed attempt and
// tries again, instead of a refusal it would show.
ServiceReply Unavailable() {
    ServiceReply reply = Failed("unavailable", "Сервис временно недоступен, повторите позднее");
    reply.status = 503;
    return reply;
}
ServiceReply StorageReply(StoreResult result, const std::string& what) {
    return result == StoreResult::Unavailable ? Unavailable() : Storage(what);
}
ServiceReply BadJson(const std::string& detail) {
    return Failed("bad_json", "Неверные данные запроса", detail);
}

ServiceReply Success(Json value, std::string note) {
    return {Json{{"success", std::move(value)}}, std::move(note)};
}

ServiceReply CheckPicture(PictureStore& store, const std::string& imageId, const std::string& userId,
                          const std::string& key, std::optional<Picture>& picture) {
    if (!IsSafeToken(imageId))
        return BadImageId();
    if (!IsUserId(userId))
        return BadUserId();
    if (store.Find(imageId, picture) == StoreResult::Unavailable)
        return Unavailable();
    if (!picture)
        return NotFound();
    if (!Owns(*picture, userId, key))
        return WrongKey();
    return {};
}
ServiceReply Stored(StoreResult result, const std::string& note, const std::string& id, const std::string& what) {
    return result == StoreResult::Done ? Success(Json{{"image_id", id}}, note) : StorageReply(result, what);
}

void SendReply(httplib::Response& res, const ServiceReply& reply, bool pretty) {
    res.status = reply.status;
    if (reply.status == 503)
        res.set_header("Retry-After", "1");
    res.set_content(Dump(reply.json, pretty), kJsonType);
}

void SendUnavailablePage(httplib::Response& res) {
    res.set_header("Retry-After", "1");
    SendPage(res, 503, UnavailablePage());
}
} // namespace

ServiceReply Service::Upload(const std::vector<MultipartPart>& parts) {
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
    JpegInfo info;
    if (!ProbeJpeg(img->content, info))
        return Failed("not_jpeg", "Файл не является изображением JPEG");
    if (static_cast<std::uint64_t>(info.width) * info.height > options_.maxPixels)
        return Failed("image_too_large",
                      "Изображение слишком большое: не более " + std::to_string(options_.maxPixels / 1000000) +
                          " мегапикселей",
                      std::to_string(info.width) + "x" + std::to_string(info.height));
    std::string id;
    bool replayed = false;
    StoreResult stored = store_->Add(userId->content, key->content, img->content, info, id, replayed);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "сохранить изображение");
    Json success;
    success["image_id"] = id;
    success["text"] = publicUrl_ + "/file/" + id;
    return Success(success, (replayed ? "accepted again " : "accepted ") + id + " " + std::to_string(info.width) + "x" +
                                std::to_string(info.height) + " " + std::to_string(img->content.size()) + " bytes");
}

ServiceReply Service::HistoryCheck(const std::vector<MultipartPart>& parts) {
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
        if (IsSafeToken(id) && !modes_.IsForcedGone(id))
            asked.push_back(id);
    std::vector<std::string> keptList;
    StoreResult looked = store_->Kept(asked, keptList);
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

ServiceReply Service::Delete(const std::vector<MultipartPart>& parts) {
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
    ServiceReply refusal = CheckPicture(*store_, image->content, userId->content, key->content, picture);
    if (!refusal.json.is_null())
        return refusal;
    // Deleting twice confirms again: the client's history and the service agree either way.
    if (!picture->deleted) {
        StoreResult deleted = store_->MarkDeleted(picture->id);
        if (deleted != StoreResult::Done)
            return StorageReply(deleted, "удалить изображение");
    }
    return Success(Json{{"image_id", picture->id}}, "deleted " + picture->id);
}

ServiceReply Service::SetComment(const std::vector<MultipartPart>& parts) {
    const MultipartPart* part = FindPart(parts, "comment");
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
    ServiceReply refusal = CheckPicture(*store_, request.pictureId, request.userId, request.key, picture);
    if (!refusal.json.is_null())
        return refusal;
    if (picture->deleted)
        return Deleted();
    StoreResult stored = store_->SetComment(picture->id, request.comment);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "сохранить комментарий");
    return Success(Json{{"image_id", picture->id}},
                   "comment " + picture->id + " " + std::to_string(request.comment.size()) + " bytes");
}

ServiceReply Service::EditLink(const std::vector<MultipartPart>& parts) {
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
    ServiceReply refusal = CheckPicture(*store_, pictureId->content, userId->content, key->content, picture);
    if (!refusal.json.is_null())
        return refusal;
    if (picture->deleted)
        return Deleted();
    std::string secret = NewSecret();
    StoreResult stored = store_->AddEditSecret(secret, picture->id, Now() + kEditSecretSeconds);
    if (stored != StoreResult::Done)
        return StorageReply(stored, "открыть редактор");
    return Success(Json{{"link", publicUrl_ + "/edit/" + picture->id + "?secret=" + secret}}, "editor " + picture->id);
}

void Service::SendFailure(Endpoint endpoint, const FailureRule& rule, httplib::Response& res) {
    std::string name = BehaviourName(rule.behaviour);
    Note(rule.argument.empty() || rule.behaviour == Behaviour::Raw || rule.behaviour == Behaviour::Refuse
             ? name
             : name + ":" + rule.argument);
    res.status = 200;
    switch (rule.behaviour) {
    case Behaviour::Normal:
    case Behaviour::Pretty:
    case Behaviour::Dotted:
        break;
    case Behaviour::Refuse: {
        std::string text = !rule.argument.empty() ? rule.argument
                           : endpoint == Endpoint::Upload ? "Сервис временно не принимает изображения"
                                                          : "Сервис временно не выполняет запросы";
        res.set_content(Dump(Json{{"error", Json{{"text", text}}}}), kJsonType);
        break;
    }
    case Behaviour::Raw:
        res.set_content(rule.argument, kJsonType);
        break;
    case Behaviour::Garbage:
        res.set_content("<!DOCTYPE html>\n<html><head><title>Maintenance</title></head><body><h1>Down for "
                        "maintenance</h1><p>Please come back later.</p></body></html>\n",
                        kHtmlType);
        break;
    case Behaviour::Empty:
        res.set_content("", kJsonType);
        break;
    case Behaviour::HttpError:
        res.status = rule.argument.empty() ? 500 : std::stoi(rule.argument);
        res.set_content("HTTP error " + std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
        break;
    case Behaviour::Huge: {
        HugeBody huge(rule.argument.empty() ? size_t{32} << 20 : std::stoull(rule.argument));
        res.set_content_provider(huge.Size(), kJsonType, [huge](size_t offset, size_t length, httplib::DataSink& sink) {
            std::string chunk(std::min<size_t>(length, 65536), '\0');
            for (size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = huge.At(offset + i);
            return sink.write(chunk.data(), chunk.size());
        });
        break;
    }
    case Behaviour::Stall:
        modes_.Stall(std::chrono::seconds(rule.argument.empty() ? options_.stallSeconds : std::stoi(rule.argument)));
        [[fallthrough]];
    case Behaviour::Drop:
        // Promise a body, send the start of one and close: httplib ends the connection when the provider fails.
        res.set_content_provider(64, kJsonType, [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0)
                sink.write("{\"success\":{\"image_id\":", 23);
            return false;
        });
        break;
    }
}

StoreResult Service::FindForPage(const std::string& id, std::optional<Picture>& picture, httplib::Response& res) {
    picture.reset();
    StoreResult found = IsSafeToken(id) ? store_->Find(id, picture) : StoreResult::Done;
    if (found == StoreResult::Unavailable)
        SendUnavailablePage(res);
    return found;
}

void Service::PicturePage(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    if (!picture)
        return SendPage(res, 404, NotFoundPage());
    if (picture->deleted)
        return SendPage(res, 410, GonePage());
    SendPage(res, 200, ::PicturePage(*picture, publicUrl_));
}

void Service::RawImage(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    std::string bytes;
    StoreResult read = picture && !picture->deleted ? store_->ReadImage(*picture, bytes) : StoreResult::NotDone;
    if (read == StoreResult::Unavailable)
        return SendUnavailablePage(res);
    if (read != StoreResult::Done)
        return SendPage(res, picture && picture->deleted ? 410 : 404, picture ? GonePage() : NotFoundPage());
    // The editor may replace the picture under the same address.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(bytes, "image/jpeg");
}

void Service::Editor(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::string secret = req.get_param_value("secret");
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    bool valid = false;
    if (picture && !picture->deleted && IsSafeToken(secret) &&
        store_->IsEditSecretValid(secret, id, Now(), valid) == StoreResult::Unavailable)
        return SendUnavailablePage(res);
    if (!valid)
        return SendPage(res, 403, EditorRefusedPage());
    res.set_header("Cache-Control", "no-store");
    SendPage(res, 200, EditorPage(*picture, secret));
}

void Service::EditorSave(bool image, const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) {
    std::string id = req.matches[1];
    std::string body;
    BodyStatus status = ReadBody(req, res, reader, options_.maxBodyBytes, body);
    ServiceReply reply;
    std::string secret;
    std::string comment;
    if (image) {
        secret = req.get_param_value("secret");
    } else if (status == BodyStatus::Ok) {
        EditorComment request;
        if (ReadEditorComment(body, request)) {
            secret = std::move(request.secret);
            comment = std::move(request.comment);
        } else {
            status = BodyStatus::Broken;
        }
    }
    JpegInfo info;
    std::optional<Picture> picture;
    StoreResult found = IsSafeToken(id) ? store_->Find(id, picture) : StoreResult::Done;
    bool valid = false;
    if (found == StoreResult::Done && picture && !picture->deleted && IsSafeToken(secret))
        found = store_->IsEditSecretValid(secret, id, Now(), valid);
    if (found == StoreResult::Unavailable)
        reply = Unavailable();
    else if (status == BodyStatus::TooLarge)
        reply = Failed("too_large", "Изображение слишком большое: не более " + MiB(options_.maxBodyBytes) + " МБ");
    else if (status == BodyStatus::Broken)
        reply = Failed("bad_request", "Сервис не смог прочитать запрос");
    else if (!valid)
        reply = Failed("wrong_secret", "Ссылка на редактор недействительна");
    else if (!image && comment.size() > kCommentLimit)
        reply = Failed("comment_too_long", "Комментарий слишком длинный");
    else if (!image)
        reply = Stored(store_->SetComment(id, comment), "editor comment " + id, id, "сохранить комментарий");
    else if (!ProbeJpeg(body, info))
        reply = Failed("not_jpeg", "Файл не является изображением JPEG");
    else if (static_cast<std::uint64_t>(info.width) * info.height > options_.maxPixels)
        reply = Failed("image_too_large", "Изображение слишком большое");
    else
        reply = Stored(store_->ReplaceImage(id, body, info), "editor image " + id, id, "сохранить изображение");
    Note(reply.note);
    SendReply(res, reply, false);
}

void Service::Admin(const std::string& action, const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader* reader) {
    if (!IsLoopbackPeer(req.remote_addr)) {
        res.status = 403;
        res.set_content(Dump(Json{{"error", "admin endpoints answer loopback peers only"}}), kJsonType);
        return;
    }
    std::string body;
    if (reader && ReadBody(req, res, *reader, 65536, body) != BodyStatus::Ok) {
        res.status = 400;
        res.set_content(Dump(Json{{"error", "body not read"}}), kJsonType);
        return;
    }
    Note("admin " + action);
    if (action == "fail") {
        // One WHAT[*N]=HOW[:ARG] per line; nothing changes unless every line reads.
        std::vector<FailureSetting> settings;
        size_t start = 0;
        while (start < body.size()) {
            size_t end = body.find('\n', start);
            std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? body.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            FailureSetting setting;
            std::string error;
            if (!ParseFailureSetting(line, setting, error)) {
                res.status = 400;
                res.set_content(Dump(Json{{"error", line + ": " + error}}), kJsonType);
                return;
            }
            settings.push_back(setting);
        }
        for (const FailureSetting& setting : settings)
            modes_.Apply(setting);
    } else if (action == "gone") {
        std::vector<std::string> ids;
        bool all = false;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
        ParseGoneList(body, ids, all);
        modes_.SetGone(ids, all);
    } else if (action == "reset") {
        modes_.Reset();
        std::lock_guard<std::mutex> lock(recordMutex_);
        recorded_.clear();
    } else if (action == "requests/clear") {
        std::lock_guard<std::mutex> lock(recordMutex_);
        recorded_.clear();
    } else if (action == "requests") {
        Json list = Json::array();
        {
            std::lock_guard<std::mutex> lock(recordMutex_);
            for (const Json& record : recorded_)
                list.push_back(record);
        }
        res.set_content(Dump(Json{{"requests", list}}), kJsonType);
        return;
    }
    res.set_content(Dump(modes_.Describe()), kJsonType);
}

void Service::Record(Json record) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    recorded_.push_back(std::move(record));
    if (recorded_.size() > kRecordLimit)
        recorded_.pop_front();
}

void Service::Log(const httplib::Request& req, const httplib::Response& res) {
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tNote.start);
    // The path only: queries carry editor secrets. Keys travel in bodies, which are never logged.
    std::string line = IsoTime() + " " + Printable(req.remote_addr, 64) + " " + Printable(req.method, 16) + " " +
                       Printable(req.path) + " " + std::to_string(res.status) + " " + std::to_string(elapsed.count()) +
                       "ms";
    if (!tNote.text.empty())
        line += " " + Printable(tNote.text, 300);
    log_(line);
}
