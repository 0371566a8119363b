#include <gtest/gtest.h>

#include <functional>

#include "FailureReplies.h"
#include "ServiceTestSupport.h"

namespace {
void Apply(TestService& service, const std::string& text) {
    FailureSetting setting;
    std::string error;
    ASSERT_TRUE(ParseFailureSetting(text, setting, error)) << text << ": " << error;
    service.Get().Modes().Apply(setting);
}

Json ParseOrNull(const std::string& text) {
    Json json = Json::parse(text, nullptr, false);
    return json.is_discarded() ? Json() : json;
}

Json AdminGet(const TestService& service, const std::string& what) {
    auto result = service.Client()->Get(("/admin/" + what).c_str());
    return result && result->status == 200 ? ParseOrNull(result->body) : Json();
}

httplib::Result AdminPost(const TestService& service, const std::string& what, const std::string& body) {
    return service.Client()->Post(("/admin/" + what).c_str(), body, "text/plain");
}
} // namespace

TEST(FailureReplies, EachReplyIsWhatItsNameSays) {
    TestService service;
    using Check = std::function<void(const httplib::Result&)>;
    auto json = [](const httplib::Result& r) { return ParseOrNull(r->body); };
    struct Case {
        const char* setting;
        Check check;
    } cases[] = {
        {"upload=normal", [&](const httplib::Result& r) { EXPECT_TRUE(json(r).contains("success")); }},
        {"upload=pretty",
         [&](const httplib::Result& r) {
             EXPECT_TRUE(json(r).contains("success"));
             EXPECT_EQ(r->body.rfind("{\n  \"success\": {\n    \"image_id\": \"", 0), 0u) << r->body;
         }},
        {"upload=refuse:Сервис закрыт",
         [](const httplib::Result& r) { EXPECT_EQ(r->body, "{\"error\":{\"text\":\"Сервис закрыт\"}}"); }},
        {"upload=refuse",
         [&](const httplib::Result& r) { EXPECT_FALSE(json(r)["error"].value("text", "").empty()) << r->body; }},
        {"upload=raw:{\"success\":{\"image_id\":\"1\"}}",
         [](const httplib::Result& r) { EXPECT_EQ(r->body, "{\"success\":{\"image_id\":\"1\"}}"); }},
        {"upload=garbage",
         [&](const httplib::Result& r) {
             EXPECT_EQ(r->status, 200);
             EXPECT_FALSE(r->body.empty());
             EXPECT_TRUE(json(r).is_null()) << r->body;
         }},
        {"upload=empty",
         [](const httplib::Result& r) {
             EXPECT_EQ(r->status, 200);
             EXPECT_EQ(r->body, "");
         }},
        {"upload=http-error:503", [](const httplib::Result& r) { EXPECT_EQ(r->status, 503); }},
        {"upload=http-error", [](const httplib::Result& r) { EXPECT_EQ(r->status, 500); }},
        {"upload=huge:100000",
         [&](const httplib::Result& r) {
             EXPECT_EQ(r->body.size(), 100000u);
             EXPECT_EQ(json(r)["success"].value("text", "").size(), 100000u - 41);
         }},
    };
    std::string jpeg = MakeJpeg(16, 16);
    // Each case an upload of its own (its own key): the same upload sent again would be the earlier one.
    for (const Case& c : cases) {
        Apply(service, c.setting);
        auto result = service.Post("/upload/", UploadForm(kUser, std::to_string(&c - cases + 1), jpeg));
        ASSERT_TRUE(result) << c.setting;
        c.check(result);
        if (::testing::Test::HasFailure())
            FAIL() << "after " << c.setting;
    }

    Apply(service, "upload=drop");
    auto dropped = service.Post("/upload/", UploadForm(kUser, kKey, jpeg));
    EXPECT_FALSE(dropped);
    // Only the two real replies stored a picture.
    EXPECT_EQ(service.StoredPictures(), 2u);
}

TEST(FailureReplies, ApplyPerRequestAndEndAfterTheirCount) {
    TestService service;
    Apply(service, "upload*2=refuse:T");
    Apply(service, "delete=raw:{\"success\":true}");
    std::string jpeg = MakeJpeg(16, 16);
    auto first = service.Post("/upload/", UploadForm(kUser, "1", jpeg));
    auto second = service.Post("/upload/", UploadForm(kUser, "2", jpeg));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, "{\"error\":{\"text\":\"T\"}}");
    EXPECT_EQ(second->body, "{\"error\":{\"text\":\"T\"}}");
    std::string id = service.Upload(kUser, "3");
    ASSERT_FALSE(id.empty());

    // A delete that is not confirmed leaves the picture where it is.
    auto unconfirmed = service.Post("/upload/delete/", DeleteForm(kUser, id, "3"));
    ASSERT_TRUE(unconfirmed);
    EXPECT_EQ(unconfirmed->body, "{\"success\":true}");
    auto image = service.Client()->Get(("/image/" + id + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
}

TEST(FailureReplies, StallHoldsTheRequestUntilTheClientGivesUp) {
    auto service = std::make_unique<TestService>();
    Apply(*service, "history=stall");
    auto stalled = service->Client(std::chrono::milliseconds(300))
                       ->Post("/upload/history/", HistoryForm(kUser, {"a"}).Body(), ClientForm::ContentType().c_str());
    EXPECT_FALSE(stalled);
    // Only that endpoint stalls, and the request did arrive.
    EXPECT_FALSE(service->Upload().empty());
    Json recorded = AdminGet(*service, "requests")["requests"];
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]["endpoint"], "history");
    EXPECT_EQ(recorded[0]["reply"], "stall");

    // A stalled request does not hold up shutdown: the default stall limit is a minute.
    auto client = service->Client(std::chrono::seconds(120));
    std::thread waiting(
        [&] { client->Post("/upload/history/", HistoryForm(kUser, {"a"}).Body(), ClientForm::ContentType().c_str()); });
    bool arrived = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !(arrived = AdminGet(*service, "requests")["requests"].size() >= 3) &&
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    }
    EXPECT_TRUE(arrived) << "the stalled request never reached the service"; // the thread is joined below
    auto start = std::chrono::steady_clock::now();
    service.reset();
    waiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(FailureReplies, AdminSwitchesARunningService) {
    TestService service;
    std::string id = service.Upload();
    auto set = AdminPost(service, "fail", "upload=refuse:Закрыто\r\nhistory*1=raw:{\"image\":[\"x\"]}\n");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    Json state = ParseOrNull(set->body);
    EXPECT_EQ(state["upload"]["reply"], "refuse");
    EXPECT_EQ(state["history"]["remaining"], 1);
    ASSERT_TRUE(AdminPost(service, "gone", id));

    EXPECT_EQ(service.Post("/upload/", UploadForm(kUser, kKey, MakeJpeg(8, 8)))->body,
              "{\"error\":{\"text\":\"Закрыто\"}}");
    EXPECT_EQ(service.Post("/upload/history/", HistoryForm(kUser, {id}))->body, "{\"image\":[\"x\"]}");
    EXPECT_EQ(service.Post("/upload/history/", HistoryForm(kUser, {id}))->body,
              "{\"image\":[{\"id\":\"" + id + "\"}]}");

    auto wrong = AdminPost(service, "fail", "upload=normal\nupload=explode");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    EXPECT_EQ(AdminGet(service, "state")["upload"]["reply"], "refuse");

    ASSERT_TRUE(AdminPost(service, "reset", ""));
    EXPECT_EQ(AdminGet(service, "state")["upload"]["reply"], "normal");
    EXPECT_EQ(AdminGet(service, "state")["gone"].size(), 0u);
    EXPECT_FALSE(service.Upload().empty());
}

TEST(FailureReplies, AdminShowsEachRequestFieldByField) {
    TestService service;
    std::string jpeg = MakeJpeg(8, 8);
    service.Post("/upload/", UploadForm(kUser, "42", jpeg));
    service.Post("/upload/setcomment/", CommentForm(kUser, "abc", "42", "a\"b"));
    Json requests = AdminGet(service, "requests")["requests"];
    ASSERT_EQ(requests.size(), 2u);

    const Json& upload = requests[0];
    EXPECT_EQ(upload["endpoint"], "upload");
    EXPECT_EQ(upload["path"], "/upload/");
    ASSERT_EQ(upload["parts"].size(), 4u);
    const char* names[] = {"UserID", "key", "format", "img"};
    const char* values[] = {kUser, "42", "json"};
    for (size_t i = 0; i < 4; ++i) {
        const Json& part = upload["parts"][i];
        EXPECT_EQ(part["name"], names[i]);
        if (i < 3) {
            EXPECT_EQ(part["value"], values[i]);
            EXPECT_EQ(part["content_type"], "text/plain");
            EXPECT_EQ(part["transfer_encoding"], "quoted-printable");
            EXPECT_FALSE(part.contains("file_name"));
        }
    }
    EXPECT_EQ(upload["parts"][3]["file_name"], "Сохраненное изображение 2026-12-24 05.20.00.jpg");
    EXPECT_EQ(upload["parts"][3]["content_type"], "image/jpeg");
    EXPECT_EQ(upload["parts"][3]["size"], jpeg.size());
    EXPECT_FALSE(upload["parts"][3].contains("value"));

    const Json& comment = requests[1]["parts"][0];
    EXPECT_EQ(comment["content_type"], "application/json; charset=utf-8");
    EXPECT_EQ(comment["value"], "{\"user_id\":\"0123456789ABCDEF\",\"picture_id\":\"abc\",\"key\":\"42\","
                                "\"comment\":\"a\\\"b\"}");

    ASSERT_TRUE(AdminPost(service, "requests/clear", ""));
    EXPECT_EQ(AdminGet(service, "requests")["requests"].size(), 0u);
}

TEST(FailureReplies, StartUpRulesApplyAndAdminIsOffUnlessAsked) {
    ServiceOptions options = TestOptions();
    options.admin = false;
    options.failures.resize(1);
    std::string error;
    ASSERT_TRUE(ParseFailureSetting("all=garbage", options.failures[0], error));
    TestService service(options);
    auto admin = service.Client()->Get("/admin/state");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->status, 404);
    auto garbage = service.Post("/edit/get/", EditForm(kUser, "a", kKey));
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->status, 200);
    EXPECT_TRUE(ParseOrNull(garbage->body).is_null());
}

TEST(FailureReplies, StandInForTheHandlerOrChangeItsReplyOnItsWayOut) {
    FailureModes modes;
    modes.Shutdown(); // a stall ends at once
    int handled = 0;
    FailureReplies replies(modes, nullptr, 60, [&](const ServiceRequest&) {
        ++handled;
        return Success(Json{{"image_id", "a"}, {"text", "http://s/file/a"}}, "accepted a");
    });
    const char* real = "{\"success\":{\"image_id\":\"a\",\"text\":\"http://s/file/a\"}}";
    struct Case {
        const char* setting;
        Endpoint endpoint;
        bool handled;
        const char* body; // null for a page or a body written as it is sent
    } cases[] = {
        {"all=normal", Endpoint::Upload, true, real},
        {"all=pretty", Endpoint::Delete, true,
         "{\n  \"success\": {\n    \"image_id\": \"a\",\n    \"text\": \"http://s/file/a\"\n  }\n}"},
        {"all=dotted", Endpoint::Upload, true,
         "{\"success\":{\"image_id\":\"a.jpg\",\"text\":\"http://s/file/a.jpg\"}}"},
        {"all=dotted", Endpoint::Edit, true, real},
        {"all=refuse:T", Endpoint::History, false, "{\"error\":{\"text\":\"T\"}}"},
        {"all=raw:x", Endpoint::Comment, false, "x"},
        {"all=empty", Endpoint::Upload, false, ""},
        {"all=http-error:502", Endpoint::Upload, false, "HTTP error 502\n"},
        {"all=garbage", Endpoint::Upload, false, nullptr},
        {"all=drop", Endpoint::Upload, false, nullptr},
        {"all=huge:100", Endpoint::Upload, false, nullptr},
        {"all=stall:5", Endpoint::Upload, false, nullptr},
    };
    for (const Case& c : cases) {
        FailureSetting setting;
        std::string error;
        ASSERT_TRUE(ParseFailureSetting(c.setting, setting, error)) << c.setting << ": " << error;
        modes.Apply(setting);
        ServiceRequest request;
        request.endpoint = c.endpoint;
        httplib::Response res;
        handled = 0;
        replies.Serve(request, res);
        EXPECT_EQ(handled, c.handled ? 1 : 0) << c.setting;
        if (c.body) {
            EXPECT_EQ(res.body, c.body) << c.setting;
        } else {
            EXPECT_TRUE(!res.body.empty() || res.content_length_ > 0) << c.setting;
        }
    }
}
