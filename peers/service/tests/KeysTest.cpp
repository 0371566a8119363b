#include <gtest/gtest.h>

#include <cstdlib>

#include "AttemptLimiter.h"
#include "ServiceTestSupport.h"

TEST(AttemptLimiter, TenFailuresInAMinuteWaitOutTheMinute) {
    AttemptLimiter limiter;
    AttemptLimiter::Clock::time_point start{};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(limiter.WaitFor("a", start + std::chrono::seconds(i)), 0) << i;
        limiter.Failed("a", start + std::chrono::seconds(i));
    }
    EXPECT_EQ(limiter.WaitFor("a", start + std::chrono::seconds(10)), 50);
    EXPECT_EQ(limiter.WaitFor("b", start + std::chrono::seconds(10)), 0) << "each subject on its own";
    EXPECT_EQ(limiter.WaitFor("a", start + std::chrono::seconds(60)), 0);
    limiter.Failed("a", start + std::chrono::seconds(61));
    EXPECT_EQ(limiter.WaitFor("a", start + std::chrono::seconds(61)), 0) << "a new window";
}

TEST(Delete, WrongKeysForOnePictureOrFromOneAddressAreSlowed) {
    ServiceOptions options = TestOptions();
    options.trustedProxies = {"127.0.0.1"};
    TestService service(options);
    struct Case {
        const char* what;
        const char* from; // X-Forwarded-For; empty: this machine, which only the picture's count holds
        bool samePicture;
        int firstKey; // the pictures' keys from here on
    } cases[] = {{"one picture", "", true, 100}, {"one address", "203.0.113.7", false, 200}};
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (int i = 0; i < 11; ++i)
            ids.push_back(c.samePicture && i > 0
                              ? ids[0]
                              : service.Upload(kUser, std::to_string(c.firstKey + i), c.firstKey + i));
        httplib::Headers headers;
        if (*c.from)
            headers.emplace("X-Forwarded-For", c.from);
        auto remove = [&](const std::string& id, const std::string& key) {
            std::string body = DeleteForm(kUser, id, key).Body();
            return service.Client()->Post("/upload/delete/", headers, body, ClientForm::ContentType().c_str());
        };
        for (int i = 0; i < 10; ++i) {
            auto wrong = remove(ids[i], "7");
            ASSERT_TRUE(wrong);
            EXPECT_EQ(ErrorCode(Json::parse(wrong->body, nullptr, false)), "wrong_key") << c.what << " " << i;
        }
        auto slowed = remove(ids[10], std::to_string(c.firstKey + (c.samePicture ? 0 : 10)));
        ASSERT_TRUE(slowed);
        EXPECT_EQ(slowed->status, 429) << c.what;
        int retryAfter = std::atoi(slowed->get_header_value("Retry-After").c_str());
        EXPECT_GE(retryAfter, 1) << c.what;
        EXPECT_LE(retryAfter, 60) << c.what;
        EXPECT_EQ(ErrorCode(Json::parse(slowed->body, nullptr, false)), "too_many_attempts") << c.what;
    }
    // Another picture from this machine with its key is deleted as ever.
    std::string other = service.Upload(kUser, "999", 99);
    EXPECT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, other, "999")).contains("success"));
}
