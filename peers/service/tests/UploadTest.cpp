#include <gtest/gtest.h>

#include <algorithm>

#include "HtmlEscape.h"
#include "ServiceTestSupport.h"
#include "Tokens.h"

TEST(Upload, AcceptedPictureIsServedBehindItsLink) {
    TestService service;
    std::string jpeg = MakeJpeg(40, 30);
    httplib::MultipartFormDataItems commonEncoder = {{"UserID", kUser, "", ""},
                                                     {"key", kKey, "", ""},
                                                     {"format", "json", "", ""},
                                                     {"img", jpeg, "a.jpg", "image/jpeg"}};
    struct Case {
        const char* encoder;
        httplib::Result result;
    } cases[] = {
        {"the client's layout", service.Post("/upload/", UploadForm(kUser, kKey, jpeg))},
        {"a common form encoder", service.Client()->Post("/upload/", commonEncoder)},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(c.result) << c.encoder;
        EXPECT_EQ(c.result->status, 200) << c.encoder;
        EXPECT_EQ(c.result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        Json reply = Json::parse(c.result->body, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << c.result->body;
        ASSERT_EQ(reply.size(), 1u) << c.result->body;
        std::string id = reply["success"].value("image_id", "");
        ASSERT_TRUE(IsSafeToken(id)) << c.result->body;
        std::string link = reply["success"].value("text", "");
        EXPECT_EQ(link, service.Url() + "/file/" + id);
        // Compact, and the id first: the shape the client's reader was written against.
        EXPECT_EQ(c.result->body, "{\"success\":{\"image_id\":\"" + id + "\",\"text\":\"" + link + "\"}}");

        auto page = service.Client()->Get(("/file/" + id).c_str());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("<img src=\"/image/" + id + ".jpg\""), std::string::npos) << page->body;

        auto image = service.Client()->Get(("/image/" + id + ".jpg").c_str());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->status, 200);
        EXPECT_EQ(image->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_TRUE(image->body == jpeg) << c.encoder;
    }
}

TEST(Upload, RefusalsExplainThemselvesAndStoreNothing) {
    ServiceOptions options = TestOptions();
    options.maxBodyBytes = 64 * 1024;
    options.maxPixels = 100 * 100;
    TestService service(options);
    std::string jpeg = MakeJpeg(40, 30);
    std::string noise(100 * 1024, 'n');
    const std::string client = ClientForm::ContentType();
    struct Case {
        const char* what;
        std::string body;
        std::string contentType;
        const char* code;
    } cases[] = {
        {"text instead of a picture", UploadForm(kUser, kKey, "not a picture").Body(), client, "not_jpeg"},
        {"half a JPEG", UploadForm(kUser, kKey, jpeg.substr(0, jpeg.size() / 2)).Body(), client, "not_jpeg"},
        {"a JPEG start on noise", UploadForm(kUser, kKey, "\xFF\xD8\xFF" + noise.substr(0, 500) + "\xFF\xD9").Body(),
         client, "not_jpeg"},
        {"more pixels than allowed", UploadForm(kUser, kKey, MakeJpeg(200, 100)).Body(), client, "image_too_large"},
        {"a body over the limit", UploadForm(kUser, kKey, noise).Body(), client, "too_large"},
        {"no picture", ClientForm().Field("UserID", kUser).Field("key", kKey).Field("format", "json").Body(), client,
         "missing_field"},
        {"no user id", ClientForm().Field("key", kKey).Field("format", "json").FilePart("img", "a.jpg", jpeg).Body(),
         client, "missing_field"},
        {"the picture as a plain field",
         ClientForm().Field("UserID", kUser).Field("key", kKey).Field("format", "json").Field("img", jpeg).Body(),
         client, "bad_field"},
        {"an empty user id", UploadForm("", kKey, jpeg).Body(), client, "bad_user_id"},
        {"a lower-case user id", UploadForm("0123456789abcdef", kKey, jpeg).Body(), client, "bad_user_id"},
        {"a key out of range", UploadForm(kUser, "2147483647", jpeg).Body(), client, "bad_key"},
        {"a signed key", UploadForm(kUser, "-5", jpeg).Body(), client, "bad_key"},
        {"another reply format",
         ClientForm()
             .Field("UserID", kUser)
             .Field("key", kKey)
             .Field("format", "xml")
             .FilePart("img", "a.jpg", jpeg)
             .Body(),
         client, "bad_format"},
        {"a body cut short", UploadForm(kUser, kKey, jpeg).Body().substr(0, 300), client, "bad_request"},
        {"not multipart", "{\"UserID\":\"0123456789ABCDEF\"}", "application/json", "bad_request"},
        {"multipart without a boundary", UploadForm(kUser, kKey, jpeg).Body(), "multipart/form-data", "bad_request"},
    };
    for (const Case& c : cases) {
        auto result = service.Client()->Post("/upload/", c.body, c.contentType.c_str());
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, 200) << c.what;
        Json reply = Json::parse(result->body, nullptr, false);
        EXPECT_EQ(ErrorCode(reply), c.code) << c.what << ": " << result->body;
        EXPECT_FALSE(reply["error"].value("text", "").empty()) << c.what;
        EXPECT_FALSE(reply.contains("success")) << c.what;
    }

    // A chunked body has no length to check up front; it is cut off at the limit all the same.
    std::string chunked = UploadForm(kUser, kKey, noise).Body();
    auto result = service.Client()->Post(
        "/upload/",
        [&](size_t offset, httplib::DataSink& sink) {
            size_t n = std::min<size_t>(8192, chunked.size() - offset);
            sink.write(chunked.data() + offset, n);
            if (offset + n == chunked.size())
                sink.done();
            return true;
        },
        client.c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(ErrorCode(Json::parse(result->body, nullptr, false)), "too_large") << result->body;

    EXPECT_EQ(service.StoredPictures(), 0u);
}

TEST(Upload, PagesEscapeWhatUsersWroteAndHideWhatIsNotThere) {
    TestService service;
    std::string id = service.Upload();
    ASSERT_FALSE(id.empty());
    std::string comment = "Строка 1\r\n<script>alert(\"x\")</script> & 'кавычки' \\";
    Json reply = service.PostJson("/upload/setcomment/", CommentForm(kUser, id, kKey, comment));
    ASSERT_TRUE(reply.contains("success")) << reply.dump();

    auto page = service.Client()->Get(("/file/" + id).c_str());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(HtmlEscape(comment)), std::string::npos);
    EXPECT_EQ(page->body.find("<script>alert"), std::string::npos);

    auto help = service.Client()->Get("/help/?ver=1.0.0.7&UserID=%3Cb%3E&affid=00000000&affsid=00000000");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 200);
    EXPECT_NE(help->body.find("1.0.0.7"), std::string::npos);
    EXPECT_NE(help->body.find("&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(help->body.find("<b>"), std::string::npos);

    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {"/", 200},
        {"/file/nosuchpicture", 404},
        {"/file/..%2F..%2Fetc%2Fpasswd", 404},
        {"/image/nosuchpicture.jpg", 404},
        {"/image/..%2Fglimmet-service.sqlite3%00.jpg", 404},
        {"/image/%2E%2E.jpg", 404},
        {"/edit/..%2Fglimmet-service.sqlite3?secret=x", 404},
        {"/edit/%2E%2E?secret=x", 403},
        {"/elsewhere", 404},
    };
    for (const Case& c : cases) {
        auto result = service.Client()->Get(c.path.c_str());
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.path;
    }
}

TEST(Upload, PagesEscapeEveryCharacterWithAMeaningInHtml) {
    EXPECT_EQ(HtmlEscape("<a href=\"x\" title='y'>&amp;</a> Кириллица"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt; Кириллица");
}

TEST(Upload, LogHasOneLinePerRequestAndNoSecrets) {
    TestService service;
    std::string key = "1357924680";
    std::string id = service.Upload(kUser, key);
    ASSERT_FALSE(id.empty());
    Json edit = service.PostJson("/edit/get/", EditForm(kUser, id, key));
    std::string link = edit["success"].value("link", "");
    std::string secret = link.substr(link.find("secret=") + 7);
    ASSERT_EQ(secret.size(), 32u) << link;
    auto editor = service.Client()->Get(link.substr(service.Url().size()).c_str());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->status, 200);
    auto forged = service.Client()->Get("/x%0A2026-01-01T00:00:00Z%206.6.6.6%20GET%20/forged%20200%201ms");
    ASSERT_TRUE(forged);

    // The logger runs just after a reply is sent, so lines may come in any order: wait for all four.
    std::vector<std::string> lines;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         lines.size() < 4 && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        lines = service.LogLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string expected[] = {
        " 127.0.0.1 POST /upload/ 200 ",
        "POST /edit/get/ 200",
        "GET /edit/" + id + " 200",
        "GET /x?2026-01-01T00:00:00Z 6.6.6.6 GET /forged 200 1ms 404 ",
    };
    for (const std::string& fragment : expected)
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(fragment) != std::string::npos; }),
                  1)
            << fragment;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find("accepted " + id) != std::string::npos; }),
              1);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}
