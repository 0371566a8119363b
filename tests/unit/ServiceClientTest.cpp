// The requests' rules against scripted replies: attempts, keys, what each reply leads to and which warning the user
// sees, once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ServiceWire.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "service/ServiceClient.h"

namespace {
const std::wstring kBase = L"http://127.0.0.1:9";

using servicewire::ScriptedTransport;

class FakeHost : public RequestIdentity, public RequestPrompts {
public:
    std::wstring UserId() override { return userId; }
    std::uint32_t NextUploadKey() override { return nextKey++; }
    void OpenWebAddress(const std::wstring& address) override { log.push_back("open " + ToUtf8(address)); }
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override {
        warnings.push_back(caption + L"|" + text);
    }

    std::wstring userId = L"0123456789ABCDEF";
    std::uint32_t nextKey = 100;
    bool busy = false;
    std::vector<std::string> log;
    std::vector<std::wstring> warnings;
};

// The host's log lines that start with the prefix.
std::vector<std::string> Log(const FakeHost& host, const std::string& prefix) {
    return servicewire::LinesStartingWith(host.log, prefix);
}

class Client : public testing::Test {
protected:
    FakeHost host;
    ScriptedTransport transport{host.log, host.busy};
    ServiceClient client{kBase, transport, host, host};
};

TEST(UploadReplyRules, SuccessNeedsAnIdAndALinkAndAnErrorGivesItsText) {
    struct Case {
        const char* reply;
        UploadReply::Kind kind;
        const wchar_t* imageId;
        const wchar_t* link;
        const wchar_t* error;
    } cases[] = {
        {R"({"success":{"image_id":"abc","text":"http://h/file/abc"}})", UploadReply::Kind::Accepted, L"abc",
         L"http://h/file/abc", L""},
        {R"({"success": {"image_id" : "1", "text": "L"}})", UploadReply::Kind::Accepted, L"1", L"L", L""},
        {R"({"success":{"image_id":"1"}})", UploadReply::Kind::Unreadable, L"", L"", L""},
        {R"({"success":true})", UploadReply::Kind::Unreadable, L"", L"", L""},
        {R"({"error":{"text":"Слишком большой файл"}})", UploadReply::Kind::Refused, L"", L"", L"Слишком большой файл"},
        {R"({"error":{"code":"x"}})", UploadReply::Kind::Refused, L"", L"", L""},
        {R"({"error":"T"})", UploadReply::Kind::Refused, L"", L"", L""},
        {"<html>", UploadReply::Kind::Unreadable, L"", L"", L""},
        {"", UploadReply::Kind::Unreadable, L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const UploadReply read = ReadUploadReply(FromUtf8(c.reply));
        EXPECT_EQ(read.kind, c.kind);
        if (c.kind == UploadReply::Kind::Accepted) {
            EXPECT_EQ(read.imageId, c.imageId);
            EXPECT_EQ(read.link, c.link);
        }
        EXPECT_EQ(read.error, c.error);
    }
}

TEST_F(Client, UploadPassPostsTheBytesUnderItsKeyInUpToThreeAttempts) {
    const std::string jpeg = "\xFF\xD8jpeg\xFF\xD9";
    transport.script = {std::nullopt, std::nullopt, R"({"success":{}})"};
    EXPECT_EQ(client.PostUpload(L"77", L"shot.jpg", jpeg), std::optional<std::wstring>(LR"({"success":{}})"));
    ASSERT_EQ(transport.posts.size(), 3u);
    const HttpPost& post = transport.posts[0];
    EXPECT_EQ(post.url, kBase + L"/upload/");
    EXPECT_EQ(post.connectTimeoutMs, 2000u);
    EXPECT_EQ(post.readTimeoutMs, 5000u);
    std::vector<MultipartPart> parts = servicewire::Parse(post.contentType, *post.body);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].content, "0123456789ABCDEF");
    EXPECT_EQ(parts[1].content, "77");
    EXPECT_EQ(parts[2].content, "json");
    EXPECT_EQ(parts[3].fileName, "shot.jpg");
    EXPECT_EQ(parts[3].content, jpeg);

    transport.posts.clear();
    transport.script = {std::nullopt};
    EXPECT_EQ(client.PostUpload(L"78", L"shot.jpg", jpeg), std::nullopt);
    EXPECT_EQ(transport.posts.size(), 3u);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(Client, HistoryCheckSendsNothingWithoutIdsAndNeverWarns) {
    EXPECT_EQ(client.SendHistoryCheck({}), std::nullopt);
    EXPECT_TRUE(transport.posts.empty());

    transport.script = {R"({"image":[{"id":"B"}]})"};
    EXPECT_EQ(client.SendHistoryCheck({L"A", L"B"}), std::optional<std::wstring>(LR"({"image":[{"id":"B"}]})"));
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.posts[0].url, kBase + L"/upload/history/");
    EXPECT_EQ(transport.Part(0, "history"), R"({"user":{"id":"0123456789ABCDEF"},"image":[{"id":"A"},{"id":"B"}]})");

    transport.posts.clear();
    transport.script = {std::nullopt};
    EXPECT_EQ(client.SendHistoryCheck({L"A"}), std::nullopt);
    EXPECT_EQ(transport.posts.size(), 3u);
    EXPECT_TRUE(host.warnings.empty());
}

struct ReplyCase {
    std::optional<std::string> reply; // every attempt's outcome
    bool ok;
    bool warned; // the request showed its warning (and says so)
};

TEST_F(Client, DeleteConfirmsOnPresentSuccessAndWarnsOnlyWithoutAReadableReply) {
    const ReplyCase cases[] = {
        {R"({"success":{"image_id":"P"}})", true, false},
        {R"({"success":"1"})", true, false},
        {R"({"success":1})", true, false},
        {R"({"success":true})", false, false},
        {R"({"error":{"text":"T"}})", false, false},
        {"not json", false, true},
        {std::nullopt, false, true},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        FakeHost h;
        ScriptedTransport t(h.log, h.busy);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        EXPECT_EQ(client.DeleteImage(L"P", L"42"), c.ok);
        EXPECT_EQ(h.warnings, c.warned ? std::vector<std::wstring>{DeleteErrorCaptionString + L"|" + DeleteFailedString}
                                       : std::vector<std::wstring>{});
        EXPECT_EQ(t.posts.size(), c.reply ? 1u : 3u);
        EXPECT_EQ(t.posts[0].url, kBase + L"/upload/delete/");
        EXPECT_EQ(t.Part(0, "image"), "P");
        EXPECT_EQ(t.Part(0, "key"), "42");
    }
}

TEST_F(Client, CommentSucceedsOnlyOnSuccessAndItsWarningIsShownOnce) {
    const ReplyCase cases[] = {
        {R"({"success":{"image_id":"P"}})", true, false},
        {R"({"error":{"text":"wrong key"}})", false, false},
        {"{", false, true},
        {std::nullopt, false, true},
    };
    const std::wstring comment = L"Строка 1\r\n\"кавычки\" и \\";
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        FakeHost h;
        ScriptedTransport t(h.log, h.busy);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        // No key is stored for P: the empty key goes out.
        RequestResult result = client.SendComment(L"P", L"", comment);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.warningShown, c.warned);
        EXPECT_EQ(h.warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(h.warnings[0], CommentErrorCaptionString + L"|" + CommentFailedString);
        }
        EXPECT_EQ(h.log, std::vector<std::string>(t.posts.size(), "post"));
        EXPECT_EQ(t.posts.size(), c.reply ? 1u : 3u);
        EXPECT_EQ(t.posts[0].url, kBase + L"/upload/setcomment/");
        EXPECT_EQ(t.Part(0, "comment"),
                  ToUtf8(L"{\"user_id\":\"0123456789ABCDEF\",\"picture_id\":\"P\",\"key\":\"\",\"comment\":"
                         L"\"Строка 1\\r\\n\\\"кавычки\\\" и \\\\\"}"));
    }
}

TEST_F(Client, EditLinkOpensOnlyAWebAddressAndWarnsOnlyForUnreadableReplies) {
    struct EditCase {
        std::optional<std::string> reply;
        bool ok;
        bool warned;
        size_t posts;
    } cases[] = {
        {R"({"success":{"link":"http://h/edit/P?secret=s"}})", true, false, 1},
        {R"({"success":{"link":"file:///C:/Windows/system32/calc.exe"}})", false, false, 1},
        {R"({"success":{"link":"http://h/x\" & calc"}})", false, false, 1},
        {R"({"success":{"url":"http://h/edit/P"}})", false, false, 1},
        {R"({"success":"http://h/edit/P"})", false, true, 1},
        {R"({"error":{"text":"T"}})", false, false, 1},
        {"[]", false, true, 1},
        {std::nullopt, false, true, 5},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        FakeHost h;
        ScriptedTransport t(h.log, h.busy);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        RequestResult result = client.RequestEditLink(L"P", L"7");
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.warningShown, c.warned);
        EXPECT_EQ(h.warnings, c.warned ? std::vector<std::wstring>{EditErrorCaptionString + L"|" + EditFailedString}
                                       : std::vector<std::wstring>{});
        const std::vector<std::string> opened =
            c.ok ? std::vector<std::string>{"open http://h/edit/P?secret=s"} : std::vector<std::string>{};
        EXPECT_EQ(Log(h, "open"), opened);
        ASSERT_EQ(t.posts.size(), c.posts);
        EXPECT_EQ(t.posts[0].url, kBase + L"/edit/get/");
        EXPECT_EQ(t.Part(0, "user_id"), "0123456789ABCDEF");
        EXPECT_EQ(t.Part(0, "picture_id"), "P");
        EXPECT_EQ(t.Part(0, "key"), "7");
    }
}
} // namespace
