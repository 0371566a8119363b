#pragma once
#include <optional>
#include <string>

#include "HttpFwd.h"
#include "PictureStore.h"
#include "Replies.h"

// The Content-Security-Policy of every page: the site's own scripts, styles and pictures, in no frame.
extern const char* const kPagePolicy;

// The addresses a user reaches from the client's links: the start and help pages, the picture page, the raw
// picture, the online editor with its two saves, and the pages for unknown addresses and errors.
class PageRoutes {
public:
    PageRoutes(PictureStore& store, SiteSettings settings);

    void Route(httplib::Server& server);

private:
    // Finds the picture a page shows; on Unavailable the 503 page is already sent.
    StoreResult FindForPage(const std::string& id, std::optional<Picture>& picture, httplib::Response& res);
    void PictureView(const httplib::Request& req, httplib::Response& res);
    void RawImage(const httplib::Request& req, httplib::Response& res);
    void Editor(const httplib::Request& req, httplib::Response& res);
    void EditorSave(bool image, const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);

    PictureStore& store_;
    SiteSettings settings_;
};
