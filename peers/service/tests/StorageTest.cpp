#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "ChildProcess.h"
#include "ServiceTestSupport.h"

TEST(Storage, AnUploadSentAgainIsStoredOnce) {
    TestService service;
    std::string jpeg = MakeJpeg(24, 16, 1);
    auto first = service.Post("/upload/", UploadForm(kUser, kKey, jpeg));
    auto again = service.Post("/upload/", UploadForm(kUser, kKey, jpeg));
    ASSERT_TRUE(first && again);
    EXPECT_EQ(again->body, first->body);
    std::string id = Json::parse(first->body)["success"].value("image_id", "");
    ASSERT_FALSE(id.empty()) << first->body;
    EXPECT_EQ(service.StoredPictures(), 1u);

    // Another key or other bytes are another upload.
    std::string otherKey = service.PostJson("/upload/", UploadForm(kUser, "5", jpeg))["success"].value("image_id", "");
    std::string otherBytes =
        service.PostJson("/upload/", UploadForm(kUser, kKey, MakeJpeg(24, 16, 2)))["success"].value("image_id", "");
    EXPECT_EQ(std::set<std::string>({id, otherKey, otherBytes}).size(), 3u);

    // Repeats that arrive together still make one picture.
    std::string raced = MakeJpeg(24, 16, 3);
    std::vector<std::string> ids(8);
    std::vector<std::thread> senders;
    for (std::string& raceId : ids)
        senders.emplace_back([&] {
            raceId = service.PostJson("/upload/", UploadForm(kUser, "77", raced))["success"].value("image_id", "");
        });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_FALSE(ids[0].empty());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[0]), 8);
    EXPECT_EQ(service.StoredPictures(), 4u);

    // A deleted picture is not brought back by its upload sent once more: that is a new one.
    ASSERT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, id, kKey)).contains("success"));
    std::string revived = service.PostJson("/upload/", UploadForm(kUser, kKey, jpeg))["success"].value("image_id", "");
    EXPECT_FALSE(revived.empty());
    EXPECT_NE(revived, id);
    EXPECT_EQ(service.StoredPictures(), 4u);
    auto image = service.Client()->Get(("/image/" + revived + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->body == jpeg);
}

// The database out of reach while the service runs: every request that needs it is a 503 the client tries again,
// nothing is stored, and no picture is reported gone; once it is back the service is too.
TEST(Postgres, DatabaseOutOfReachAnswers503AndStoresNothing) {
    TestService service;
    std::string kept = service.Upload(kUser, kKey, 1);
    ASSERT_FALSE(kept.empty());
    std::string name = service.DatabaseName();
    ASSERT_TRUE(TestDatabase::Administer("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false"));
    ASSERT_TRUE(TestDatabase::Administer("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                         name + "'"));

    struct Case {
        const char* what;
        std::function<httplib::Result()> request;
    } cases[] = {
        {"upload", [&] { return service.Post("/upload/", UploadForm(kUser, "9", MakeJpeg(8, 8, 9))); }},
        {"history check", [&] { return service.Post("/upload/history/", HistoryForm(kUser, {kept})); }},
        {"delete", [&] { return service.Post("/upload/delete/", DeleteForm(kUser, kept, kKey)); }},
        {"comment", [&] { return service.Post("/upload/setcomment/", CommentForm(kUser, kept, kKey, "c")); }},
        {"edit link", [&] { return service.Post("/edit/get/", EditForm(kUser, kept, kKey)); }},
        {"picture page", [&] { return service.Client()->Get(("/file/" + kept).c_str()); }},
        {"picture", [&] { return service.Client()->Get(("/image/" + kept + ".jpg").c_str()); }},
    };
    for (const Case& c : cases) {
        httplib::Result result = c.request();
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, 503) << c.what << ": " << result->body;
        EXPECT_EQ(result->get_header_value("Retry-After"), "1") << c.what;
    }
    auto upload = cases[0].request();
    ASSERT_TRUE(upload);
    EXPECT_EQ(ErrorCode(Json::parse(upload->body, nullptr, false)), "unavailable") << upload->body;

    ASSERT_TRUE(TestDatabase::Administer("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"));
    EXPECT_EQ(service.Post("/upload/history/", HistoryForm(kUser, {kept}))->body, "{\"image\":[]}");
    EXPECT_FALSE(service.Upload(kUser, "10", 10).empty());
    EXPECT_EQ(service.StoredPictures(), 2u);
}

TEST(Postgres, ServiceStartsOnAReachableDatabaseOfItsVersionAndShowsNoPassword) {
    TestDatabase database;
    const std::string password = "Pa55word-for-the-log-check";
    {
        ChildService child({"--port", "0", "--db", database.Url(password)});
        std::string line = child.FirstLine(std::chrono::seconds(20));
        EXPECT_TRUE(std::regex_match(line, std::regex("glimmet-service: listening on http://127\\.0\\.0\\.1:[0-9]+ "
                                                      "\\(database: PostgreSQL 127\\.0\\.0\\.1:[0-9]+/" +
                                                      database.Name() + "\\)")))
            << line;
        child.Signal(SIGTERM);
        EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 0);
        EXPECT_EQ(child.Errors().find(password), std::string::npos);
    }

    TestDatabase newer;
    ASSERT_TRUE(TestDatabase::Administer(
        "CREATE TABLE glimmet_schema (version integer NOT NULL); INSERT INTO glimmet_schema VALUES (99)",
        newer.Name()));
    struct Case {
        const char* what;
        std::string url;
        const char* error;
    } cases[] = {
        {"no server", "postgresql://glimmet:" + password + "@127.0.0.1:1/glimmet", "cannot reach the database"},
        {"no such database", database.Url(password) + "_missing", "cannot reach the database"},
        {"a newer schema", newer.Url(password), "schema version 99, newer than"},
    };
    for (const Case& c : cases) {
        ChildService child({"--port", "0", "--db", c.url});
        EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 1) << c.what;
        std::string errors = child.Errors();
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
        EXPECT_EQ(errors.find(password), std::string::npos) << c.what << ": " << errors;
    }
}
