#include <gtest/gtest.h>

#include <set>

#include "Options.h"
#include "Tokens.h"

TEST(FailureSetting, ReadsWhatCountHowAndArgument) {
    struct Case {
        const char* text;
        std::vector<Endpoint> endpoints;
        Behaviour behaviour;
        const char* argument;
        int remaining;
    } cases[] = {
        {"upload=refuse:Сервис закрыт", {Endpoint::Upload}, Behaviour::Refuse, "Сервис закрыт", -1},
        {"history*3=raw:{\"image\":[{\"id\":\"a=b:c\"}]}",
         {Endpoint::History},
         Behaviour::Raw,
         "{\"image\":[{\"id\":\"a=b:c\"}]}",
         3},
        {"all=garbage", std::vector<Endpoint>(kEndpoints.begin(), kEndpoints.end()), Behaviour::Garbage, "", -1},
        {"delete=http-error:503", {Endpoint::Delete}, Behaviour::HttpError, "503", -1},
        {"edit*1=stall:2", {Endpoint::Edit}, Behaviour::Stall, "2", 1},
        {"comment=normal", {Endpoint::Comment}, Behaviour::Normal, "", -1},
    };
    for (const Case& c : cases) {
        FailureSetting setting;
        std::string error;
        ASSERT_TRUE(ParseFailureSetting(c.text, setting, error)) << c.text << ": " << error;
        EXPECT_EQ(setting.endpoints, c.endpoints) << c.text;
        EXPECT_EQ(setting.rule.behaviour, c.behaviour) << c.text;
        EXPECT_EQ(setting.rule.argument, c.argument) << c.text;
        EXPECT_EQ(setting.rule.remaining, c.remaining) << c.text;
    }
}

TEST(FailureSetting, RefusesWhatItCannotRead) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"upload", "expected"},           {"photos=refuse", "unknown request"}, {"upload=explode", "unknown reply"},
        {"upload*0=refuse", "count"},     {"upload*x=refuse", "count"},         {"upload=garbage:1", "no argument"},
        {"upload=http-error:200", "400"}, {"upload=huge:10", "64 bytes"},       {"upload=stall:0", "seconds"},
    };
    for (const Case& c : cases) {
        FailureSetting setting;
        std::string error;
        EXPECT_FALSE(ParseFailureSetting(c.text, setting, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(FailureModes, CountedRuleGivesWayToNormal) {
    FailureModes modes;
    FailureSetting setting;
    std::string error;
    ASSERT_TRUE(ParseFailureSetting("upload*2=refuse:T", setting, error));
    modes.Apply(setting);
    EXPECT_EQ(modes.Take(Endpoint::History).behaviour, Behaviour::Normal);
    EXPECT_EQ(modes.Take(Endpoint::Upload).behaviour, Behaviour::Refuse);
    EXPECT_EQ(modes.Take(Endpoint::Upload).argument, "T");
    EXPECT_EQ(modes.Take(Endpoint::Upload).behaviour, Behaviour::Normal);
}

TEST(CommandLine, NamedSwitchesBecomeRulesAndSettings) {
    ServiceOptions options;
    std::string message;
    ASSERT_EQ(ParseCommandLine({"--host", "0.0.0.0", "--port=0", "--data", "/tmp/d", "--public-url",
                                "https://img.example/", "--admin", "--refuse-uploads=Нет", "--stall", "--gone", "a,b",
                                "--fail", "edit*2=drop", "--stall-limit", "5", "--max-body", "4096"},
                               options, message),
              CommandLine::Run)
        << message;
    EXPECT_EQ(options.host, "0.0.0.0");
    EXPECT_EQ(options.port, 0);
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.publicUrl, "https://img.example");
    EXPECT_TRUE(options.admin);
    EXPECT_EQ(options.stallSeconds, 5);
    EXPECT_EQ(options.maxBodyBytes, 4096u);
    EXPECT_EQ(options.goneIds, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(options.goneAll);
    ASSERT_EQ(options.failures.size(), 3u);
    EXPECT_EQ(options.failures[0].endpoints, std::vector<Endpoint>{Endpoint::Upload});
    EXPECT_EQ(options.failures[0].rule.argument, "Нет");
    EXPECT_EQ(options.failures[1].rule.behaviour, Behaviour::Stall);
    EXPECT_EQ(options.failures[1].endpoints.size(), kEndpoints.size());
    EXPECT_EQ(options.failures[2].rule.remaining, 2);

    for (std::vector<std::string> wrong : std::vector<std::vector<std::string>>{
             {"--port", "65536"}, {"--port"}, {"--public-url", "ftp://x"}, {"--admin=yes"}, {"--fail", "x"}, {"-v"}}) {
        ServiceOptions ignored;
        EXPECT_EQ(ParseCommandLine(wrong, ignored, message), CommandLine::Error) << wrong[0];
        EXPECT_FALSE(message.empty());
    }
}

TEST(Tokens, OnlyShortSafeTextsPass) {
    struct Case {
        std::string text;
        bool token, userId, key;
    } cases[] = {
        {"0123456789ABCDEF", true, true, false},
        {"0123456789abcdef", true, false, false},
        {"0123456789ABCDE", true, false, false},
        {"abc-DEF_123", true, false, false},
        {std::string(64, 'a'), true, false, false},
        {std::string(65, 'a'), false, false, false},
        {"", false, false, false},
        {"../etc/passwd", false, false, false},
        {"a b", false, false, false},
        {"a'; DROP TABLE pictures;--", false, false, false},
        {"0", true, false, true},
        {"2147483646", true, false, true},
        {"2147483647", true, false, false},
        {"007", true, false, false},
        {"-1", true, false, false},
        {"99999999999", true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeToken(c.text), c.token) << c.text;
        EXPECT_EQ(IsUserId(c.text), c.userId) << c.text;
        EXPECT_EQ(IsUploadKey(c.text), c.key) << c.text;
    }
}

TEST(Tokens, LoopbackPeersAreOnlyThoseOfThisMachine) {
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},  {"127.1.2.3", true},
        {"::1", true},        {"::ffff:127.0.0.1", true},
        {"10.0.0.1", false},  {"192.168.1.127", false},
        {"1.127.0.0", false}, {"::ffff:10.0.0.1", false},
        {"fe80::1", false},   {"::", false},
        {"0.0.0.0", false},   {"", false},
        {"::1:2", false},     {"::ffff:1.127.0.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLoopbackPeer(c.address), c.loopback) << c.address;
}

TEST(Tokens, NewIdsAreDistinctLowerCaseTokens) {
    std::set<std::string> ids;
    for (int i = 0; i < 2000; ++i) {
        std::string id = NewImageId();
        EXPECT_EQ(id.size(), 14u);
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2000u);
    EXPECT_NE(NewSecret(), NewSecret());
    EXPECT_TRUE(SecretsEqual("abc", "abc"));
    EXPECT_FALSE(SecretsEqual("abc", "abd"));
    EXPECT_FALSE(SecretsEqual("abc", "abcd"));
}

TEST(Tokens, OnlyTrustedProxiesNameTheClient) {
    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"127.0.0.1", "203.0.113.7", "203.0.113.7"},
        {"127.0.0.1", "198.51.100.1, 203.0.113.7", "203.0.113.7"},
        {"127.0.0.1", "203.0.113.7, 10.0.0.2", "203.0.113.7"},
        {"127.0.0.1", "10.0.0.2", "10.0.0.2"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "unknown, 10.0.0.2", "10.0.0.2"},
        {"127.0.0.1", "2001:db8::1", "2001:db8::1"},
        {"192.0.2.9", "127.0.0.1", "192.0.2.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForwardedClient(c.peer, c.forwardedFor, proxies), c.client) << c.peer << " " << c.forwardedFor;
}
