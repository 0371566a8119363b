#include "PageRoutes.h"

#include <httplib.h>

#include <utility>

#include "Endpoint.h"
#include "Jpeg.h"
#include "Pages.h"
#include "PictureScript.h"
#include "RequestBody.h"
#include "RequestJson.h"
#include "RequestLog.h"
#include "Tokens.h"

const char* const kPagePolicy = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {
// The client's five requests and the test switches answer as they always have; everything a browser shows carries
// the headers that keep it to the site's own files.
bool IsPageAddress(const std::string& path) {
    for (Endpoint endpoint : kEndpoints)
        if (path == EndpointPath(endpoint))
            return false;
    return path.rfind("/admin/", 0) != 0;
}

void AddPageHeaders(httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", kPagePolicy);
    res.set_header("Referrer-Policy", "same-origin");
}

void SendUnavailablePage(httplib::Response& res) {
    res.set_header("Retry-After", "1");
    SendPage(res, 503, UnavailablePage());
}
} // namespace

PageRoutes::PageRoutes(PictureStore& store, SiteSettings settings) : store_(store), settings_(std::move(settings)) {}

void PageRoutes::Route(httplib::Server& s) {
    using httplib::ContentReader;
    using httplib::Request;
    using httplib::Response;
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (!res.body.empty() || res.content_length_ > 0)
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(res.status == 404 ? NotFoundPage() : "<!DOCTYPE html><p>Ошибка " + std::to_string(res.status),
                        kHtmlType);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_post_routing_handler([](const Request& req, Response& res) {
        if (IsPageAddress(req.path))
            AddPageHeaders(res);
    });
    s.Get("/", [](const Request&, Response& res) { SendPage(res, 200, IndexPage()); });
    s.Get(kSiteStylePath,
          [](const Request&, Response& res) { res.set_content(SiteStyle(), "text/css; charset=utf-8"); });
    s.Get(kEditorScriptPath,
          [](const Request&, Response& res) { res.set_content(EditorScript(), "text/javascript; charset=utf-8"); });
    s.Get(kPictureScriptPath,
          [](const Request&, Response& res) { res.set_content(PictureScript(), "text/javascript; charset=utf-8"); });
    s.Get("/help/?", [](const Request& req, Response& res) {
        SendPage(res, 200, HelpPage(req.get_param_value("ver"), req.get_param_value("UserID")));
    });
    s.Get("/file/([^/]+)", [this](const Request& req, Response& res) { PictureView(req, res); });
    s.Get("/image/([^/]+)\\.jpg", [this](const Request& req, Response& res) { RawImage(req, res); });
    s.Get("/edit/([^/]+)", [this](const Request& req, Response& res) { Editor(req, res); });
    s.Post("/edit/([^/]+)/image", [this](const Request& req, Response& res, const ContentReader& reader) {
        EditorSave(true, req, res, reader);
    });
    s.Post("/edit/([^/]+)/comment", [this](const Request& req, Response& res, const ContentReader& reader) {
        EditorSave(false, req, res, reader);
    });
}

StoreResult PageRoutes::FindForPage(const std::string& id, std::optional<Picture>& picture, httplib::Response& res) {
    picture.reset();
    StoreResult found = IsSafeToken(id) ? store_.Find(id, picture) : StoreResult::Done;
    if (found == StoreResult::Unavailable)
        SendUnavailablePage(res);
    return found;
}

void PageRoutes::PictureView(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    if (!picture)
        return SendPage(res, 404, NotFoundPage());
    if (picture->deleted)
        return SendPage(res, 410, GonePage());
    SendPage(res, 200, PicturePage(*picture, settings_.publicUrl));
}

void PageRoutes::RawImage(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    std::string bytes;
    StoreResult read = picture && !picture->deleted ? store_.ReadImage(*picture, bytes) : StoreResult::NotDone;
    if (read == StoreResult::Unavailable)
        return SendUnavailablePage(res);
    if (read != StoreResult::Done)
        return SendPage(res, picture && picture->deleted ? 410 : 404, picture ? GonePage() : NotFoundPage());
    // The editor may replace the picture under the same address.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(bytes, PictureContentType(bytes));
}

void PageRoutes::Editor(const httplib::Request& req, httplib::Response& res) {
    std::string id = req.matches[1];
    std::string secret = req.get_param_value("secret");
    std::optional<Picture> picture;
    if (FindForPage(id, picture, res) == StoreResult::Unavailable)
        return;
    bool valid = false;
    if (picture && !picture->deleted && IsSafeToken(secret) &&
        store_.IsEditSecretValid(secret, id, Now(), valid) == StoreResult::Unavailable)
        return SendUnavailablePage(res);
    if (!valid)
        return SendPage(res, 403, EditorRefusedPage());
    res.set_header("Cache-Control", "no-store");
    SendPage(res, 200, EditorPage(*picture, secret));
}

void PageRoutes::EditorSave(bool image, const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
    std::string id = req.matches[1];
    std::string body;
    BodyStatus status = ReadBody(req, res, reader, settings_.maxBodyBytes, body);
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
    PictureInfo info;
    std::optional<Picture> picture;
    StoreResult found = IsSafeToken(id) ? store_.Find(id, picture) : StoreResult::Done;
    bool valid = false;
    if (found == StoreResult::Done && picture && !picture->deleted && IsSafeToken(secret))
        found = store_.IsEditSecretValid(secret, id, Now(), valid);
    if (found == StoreResult::Unavailable)
        reply = Unavailable();
    else if (status == BodyStatus::TooLarge)
        reply = Failed("too_large", "Изображение слишком большое: не более " + MiB(settings_.maxBodyBytes) + " МБ");
    else if (status == BodyStatus::Broken)
        reply = Failed("bad_request", "Сервис не смог прочитать запрос");
    else if (!valid)
        reply = Failed("wrong_secret", "Ссылка на редактор недействительна");
    else if (!image && comment.size() > kCommentLimit)
        reply = Failed("comment_too_long", "Комментарий слишком длинный");
    else if (!image)
        reply = Stored(store_.SetComment(id, comment), "editor comment " + id, id, "сохранить комментарий");
    else if (!ReadPictureHeader(body, info))
        reply = Failed("not_jpeg", "Файл не является изображением JPEG");
    else if (!WithinLimits(info, settings_.pictures))
        reply = Failed("image_too_large", "Изображение слишком большое");
    else
        reply = Stored(store_.ReplaceImage(id, body, info), "editor image " + id, id, "сохранить изображение");
    Note(reply.note);
    SendReply(res, reply);
}
