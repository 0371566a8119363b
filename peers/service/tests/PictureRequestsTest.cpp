#include <gtest/gtest.h>

#include "HtmlEscape.h"
#include "PageRoutes.h"
#include "ServiceTestSupport.h"

namespace {
int StatusOf(const TestService& service, const std::string& path) {
    auto result = service.Client()->Get(path.c_str());
    return result ? result->status : -1;
}

std::string PageOf(const TestService& service, const std::string& id) {
    auto result = service.Client()->Get(("/file/" + id).c_str());
    return result ? result->body : std::string();
}
} // namespace

TEST(HistoryCheck, NamesExactlyThePicturesThatAreGone) {
    TestService service;
    std::string kept = service.Upload(kUser, kKey, 1);
    std::string deleted = service.Upload(kUser, kKey, 2);
    std::string forced = service.Upload(kUser, kKey, 3);
    std::string others = service.Upload(kOtherUser, "7", 4);
    ASSERT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, deleted, kKey)).contains("success"));
    service.Get().Modes().SetGone({forced}, false);

    auto all = service.Post("/upload/history/", HistoryForm(kUser, {kept, others}));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->body, "{\"image\":[]}");

    auto some = service.Post("/upload/history/",
                             HistoryForm(kUser, {kept, deleted, forced, "nosuchpicture", "../../etc", others}));
    ASSERT_TRUE(some);
    EXPECT_EQ(some->body, "{\"image\":[{\"id\":\"" + deleted + "\"},{\"id\":\"" + forced +
                              "\"},{\"id\":\"nosuchpicture\"},{\"id\":\"../../etc\"}]}");

    service.Get().Modes().SetGone({}, true);
    Json everything = service.PostJson("/upload/history/", HistoryForm(kUser, {kept, others}));
    EXPECT_EQ(everything["image"].size(), 2u) << everything.dump();
}

TEST(HistoryCheck, RefusesRequestsItCannotRead) {
    TestService service;
    struct Case {
        const char* what;
        ClientForm form;
        const char* code;
    } cases[] = {
        {"no history part", ClientForm().Field("UserID", kUser), "missing_field"},
        {"not JSON", ClientForm().JsonPart("history", "{\"user\":"), "bad_json"},
        {"not an object", ClientForm().JsonPart("history", "[]"), "bad_json"},
        {"no user", ClientForm().JsonPart("history", "{\"image\":[]}"), "bad_json"},
        {"a bad user id", HistoryForm("nobody", {"a"}), "bad_user_id"},
        {"image not an array",
         ClientForm().JsonPart("history", "{\"user\":{\"id\":\"0123456789ABCDEF\"},\"image\":{}}"), "bad_json"},
        {"an entry without an id",
         ClientForm().JsonPart("history", "{\"user\":{\"id\":\"0123456789ABCDEF\"},\"image\":[{\"id\":7}]}"),
         "bad_json"},
        {"text that is not UTF-8", ClientForm().JsonPart("history", "{\"user\":{\"id\":\"\xC3\x28\"}}"), "bad_json"},
        {"nesting deeper than any request needs",
         ClientForm().JsonPart("history", "{\"user\":{\"id\":\"0123456789ABCDEF\"},\"image\":[],\"x\":" +
                                              std::string(9, '[') + std::string(9, ']') + "}"),
         "bad_json"},
        {"more ids than one check takes", HistoryForm(kUser, std::vector<std::string>(100001, "a")), "too_many_ids"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorCode(service.PostJson("/upload/history/", c.form)), c.code) << c.what;
}

TEST(Delete, NeedsTheOwnersUserIdAndKey) {
    TestService service;
    std::string id = service.Upload();
    ASSERT_FALSE(id.empty());
    struct Case {
        const char* what;
        ClientForm form;
        const char* code;
    } cases[] = {
        {"a wrong key", DeleteForm(kUser, id, "1804289384"), "wrong_key"},
        {"another user", DeleteForm(kOtherUser, id, kKey), "wrong_key"},
        {"no stored key", DeleteForm(kUser, id, ""), "wrong_key"},
        {"an unknown picture", DeleteForm(kUser, "nosuchpicture", kKey), "not_found"},
        {"an unsafe id", DeleteForm(kUser, "../" + id, kKey), "bad_image_id"},
        {"a malformed user id", DeleteForm("0123", id, kKey), "bad_user_id"},
        {"no key part", ClientForm().Field("UserID", kUser).Field("image", id).Field("format", "json"),
         "missing_field"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorCode(service.PostJson("/upload/delete/", c.form)), c.code) << c.what;
        EXPECT_EQ(StatusOf(service, "/image/" + id + ".jpg"), 200) << c.what;
    }

    auto deleted = service.Post("/upload/delete/", DeleteForm(kUser, id, kKey));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->body, "{\"success\":{\"image_id\":\"" + id + "\"}}");
    EXPECT_EQ(StatusOf(service, "/file/" + id), 410);
    EXPECT_EQ(StatusOf(service, "/image/" + id + ".jpg"), 410);
    EXPECT_EQ(service.StoredPictures(), 0u);
    // A repeated delete confirms again; nothing else about the picture can change any more.
    EXPECT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, id, kKey)).contains("success"));
    EXPECT_EQ(ErrorCode(service.PostJson("/upload/delete/", DeleteForm(kUser, id, "1"))), "wrong_key");
    EXPECT_EQ(ErrorCode(service.PostJson("/upload/setcomment/", CommentForm(kUser, id, kKey, "x"))), "not_found");
    EXPECT_EQ(ErrorCode(service.PostJson("/edit/get/", EditForm(kUser, id, kKey))), "not_found");
}

TEST(Comment, ArrivesIntactOnlyFromTheOwner) {
    TestService service;
    std::string id = service.Upload();
    std::string comment = "Первая строка\r\nвторая \"в кавычках\", обратная черта \\ и {скобки}: [[[[[[[[[[1,2]";
    auto stored = service.Post("/upload/setcomment/", CommentForm(kUser, id, kKey, comment));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->body, "{\"success\":{\"image_id\":\"" + id + "\"}}");
    EXPECT_NE(PageOf(service, id).find(HtmlEscape(comment)), std::string::npos);

    std::string longest(16384, 'x');
    struct Case {
        const char* what;
        ClientForm form;
        const char* code;
    } cases[] = {
        {"a wrong key", CommentForm(kUser, id, "5", "changed"), "wrong_key"},
        {"another user", CommentForm(kOtherUser, id, kKey, "changed"), "wrong_key"},
        {"an unsafe id", CommentForm(kUser, id + "'", kKey, "changed"), "bad_image_id"},
        {"too long", CommentForm(kUser, id, kKey, longest + "x"), "comment_too_long"},
        {"a member missing",
         ClientForm().JsonPart("comment", Json{{"user_id", kUser}, {"picture_id", id}, {"key", kKey}}.dump()),
         "bad_json"},
        {"a number for the key",
         ClientForm().JsonPart(
             "comment", Json{{"user_id", kUser}, {"picture_id", id}, {"key", 1804289383}, {"comment", "c"}}.dump()),
         "bad_json"},
        {"no comment part", ClientForm().Field("UserID", kUser), "missing_field"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorCode(service.PostJson("/upload/setcomment/", c.form)), c.code) << c.what;
    EXPECT_EQ(PageOf(service, id).find("changed"), std::string::npos);

    EXPECT_TRUE(service.PostJson("/upload/setcomment/", CommentForm(kUser, id, kKey, longest)).contains("success"));
    EXPECT_TRUE(service.PostJson("/upload/setcomment/", CommentForm(kUser, id, kKey, "")).contains("success"));
    EXPECT_EQ(PageOf(service, id).find("class=\"comment\""), std::string::npos);
}

TEST(EditLink, OpensAnEditorThatSavesWithItsSecretOnly) {
    TestService service;
    std::string id = service.Upload();
    EXPECT_EQ(ErrorCode(service.PostJson("/edit/get/", EditForm(kUser, id, ""))), "wrong_key");
    EXPECT_EQ(ErrorCode(service.PostJson("/edit/get/", EditForm(kOtherUser, id, kKey))), "wrong_key");
    EXPECT_EQ(ErrorCode(service.PostJson("/edit/get/", ClientForm().Field("user_id", kUser).Field("picture_id", id))),
              "missing_field");

    auto reply = service.Post("/edit/get/", EditForm(kUser, id, kKey));
    ASSERT_TRUE(reply);
    Json json = Json::parse(reply->body, nullptr, false);
    std::string link = json["success"].value("link", "");
    std::string prefix = service.Url() + "/edit/" + id + "?secret=";
    ASSERT_EQ(link.rfind(prefix, 0), 0u) << reply->body;
    EXPECT_EQ(reply->body, "{\"success\":{\"link\":\"" + link + "\"}}");
    std::string secret = link.substr(prefix.size());
    std::string path = "/edit/" + id;

    auto editor = service.Client()->Get((path + "?secret=" + secret).c_str());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->status, 200);
    EXPECT_NE(editor->body.find("<canvas id=\"canvas\">"), std::string::npos);
    EXPECT_EQ(StatusOf(service, path + "?secret=wrong" + secret.substr(5)), 403);
    EXPECT_EQ(StatusOf(service, path), 403);

    auto post = [&](const std::string& target, const std::string& body, const char* type) {
        auto result = service.Client()->Post(target.c_str(), body, type);
        return result ? Json::parse(result->body, nullptr, false) : Json();
    };
    std::string comment = "из редактора <b>";
    std::string edited = MakeJpeg(32, 24, 200);
    EXPECT_EQ(ErrorCode(post(path + "/comment", Json{{"secret", "x" + secret}, {"comment", "no"}}.dump(),
                             "application/json")),
              "wrong_secret");
    EXPECT_EQ(ErrorCode(post(path + "/image?secret=" + secret, "not a picture", "image/jpeg")), "not_jpeg");
    EXPECT_EQ(ErrorCode(post(path + "/image", edited, "image/jpeg")), "wrong_secret");
    EXPECT_TRUE(post(path + "/comment", Json{{"secret", secret}, {"comment", comment}}.dump(), "application/json")
                    .contains("success"));
    EXPECT_TRUE(post(path + "/image?secret=" + secret, edited, "image/jpeg").contains("success"));

    EXPECT_NE(PageOf(service, id).find(HtmlEscape(comment)), std::string::npos);
    auto image = service.Client()->Get(("/image/" + id + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->body == edited);
}

TEST(Pages, EveryPageKeepsTheBrowserToTheSitesOwnFilesAndTheClientsRepliesStayAsTheyWere) {
    TestService service;
    std::string id = service.Upload();
    ASSERT_FALSE(id.empty());
    Json link = service.PostJson("/edit/get/", EditForm(kUser, id, kKey));
    std::string editor = link["success"].value("link", "").substr(service.Url().size());
    struct Case {
        std::string path;
        int status;
        const char* type;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/file/" + id, 200, "text/html; charset=utf-8"},
        {"/image/" + id + ".jpg", 200, "image/jpeg"},
        {editor, 200, "text/html; charset=utf-8"},
        {"/help/?ver=1", 200, "text/html; charset=utf-8"},
        {"/static/site.css", 200, "text/css; charset=utf-8"},
        {"/static/editor.js", 200, "text/javascript; charset=utf-8"},
        {"/static/picture.js", 200, "text/javascript; charset=utf-8"},
        {"/no/such/page", 404, "text/html; charset=utf-8"},
    };
    for (const Case& c : cases) {
        auto page = service.Client()->Get(c.path.c_str());
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->status, c.status) << c.path;
        EXPECT_EQ(page->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
        EXPECT_EQ(page->get_header_value("Content-Security-Policy"), kPagePolicy) << c.path;
        EXPECT_NE(std::string(kPagePolicy).find("frame-ancestors 'none'"), std::string::npos);
        EXPECT_EQ(page->get_header_value("Referrer-Policy"), "same-origin") << c.path;
        // The policy allows no inline script or style: the pages carry none.
        EXPECT_EQ(page->body.find("<script>"), std::string::npos) << c.path;
        EXPECT_EQ(page->body.find("<style>"), std::string::npos) << c.path;
    }
    auto reply = service.Post("/upload/history/", HistoryForm(kUser, {id}));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->has_header("Content-Security-Policy"));
    EXPECT_FALSE(reply->has_header("X-Content-Type-Options"));
}
