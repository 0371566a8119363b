// The requests' rules against scripted replies: passes, attempts, keys, the busy flag, what is recorded and which
// warning the user sees, once.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ServiceWire.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "history/ImageId.h"
#include "service/ServiceClient.h"

namespace {
const std::wstring kBase = L"http://127.0.0.1:9";
const std::wstring kPicture = L"C:\\data\\Glimmet\\shot.jpg";
const std::string kJpeg = "\xFF\xD8jpeg\xFF\xD9";

// What the service does with each POST, in order; past the end the last one repeats. No value: the attempt fails.
using Script = std::vector<std::optional<std::string>>;

class FakeHost;

class FakeTransport : public HttpTransport {
public:
    explicit FakeTransport(FakeHost& host) : host_(host) {}
    HttpAttempt Post(const HttpPost& post) override;

    Script script{std::nullopt};
    std::string replyContentType = "application/json"; // the Content-Type of every reply
    std::vector<HttpPost> posts;

    // The value of one plain field or JSON part of a recorded post, as the service reads it.
    std::string Part(size_t post, const std::string& name) const {
        for (const MultipartPart& p : servicewire::Parse(posts.at(post).contentType, *posts.at(post).body))
            if (p.name == name)
                return p.content;
        ADD_FAILURE() << "no part " << name;
        return {};
    }

private:
    FakeHost& host_;
};

class FakeHost : public ServiceHost, public UploadFeedback {
public:
    std::wstring UserId() override { return userId; }
    std::uint32_t NextUploadKey() override { return nextKey++; }
    std::optional<std::string> ReadPicture(const std::wstring& path) override {
        log.push_back("read " + ToUtf8(path));
        return picture;
    }
    void DeletePicture(const std::wstring& path) override { log.push_back("delete " + ToUtf8(path)); }
    Kept KeepForLater(const std::wstring& path) override {
        log.push_back("keep " + ToUtf8(path));
        return keeps;
    }
    void TellKept(const std::wstring& fileName, Kept kept) override {
        log.push_back("told " + ToUtf8(fileName) +
                      (kept == Kept::Yes    ? " kept"
                       : kept == Kept::Full ? " full"
                                            : " no"));
    }
    void ShowNotice(const std::wstring&) override {}
    bool SetUploadInProgress(bool value) override {
        log.push_back(value ? "busy" : "idle");
        const bool previous = inProgress;
        inProgress = value;
        return previous;
    }
    void StartUploadAnimation() override { log.push_back("animate"); }
    void StopUploadAnimation() override { log.push_back("still"); }
    bool AcceptsImageId(const std::wstring& imageId) override { return IsAcceptableImageId(imageId); }
    void UploadAccepted(const AcceptedUpload& u) override {
        log.push_back("accepted " + ToUtf8(u.key) + " " + ToUtf8(u.imageId) + " " + ToUtf8(u.link) + " " +
                      ToUtf8(u.path));
        acceptedPicture = std::string(u.picture);
    }
    std::wstring StoredKey(const std::wstring& imageId) override {
        auto found = keys.find(imageId);
        return found == keys.end() ? std::wstring() : found->second;
    }
    void CommentStored(const std::wstring& imageId, const std::wstring& comment) override {
        log.push_back("comment stored " + ToUtf8(imageId) + " " + ToUtf8(comment));
    }
    void OpenWebAddress(const std::wstring& address) override { log.push_back("open " + ToUtf8(address)); }
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override {
        warnings.push_back(caption + L"|" + text);
        if (logWarnings)
            log.push_back("warn");
    }
    void ShowUploadResult(const std::wstring& link) override { shownResults.push_back(link); }

    std::wstring userId = L"0123456789ABCDEF";
    std::uint32_t nextKey = 100;
    std::optional<std::string> picture = kJpeg;
    bool inProgress = false;
    Kept keeps = Kept::No;
    bool logWarnings = false; // the warning's place among the steps
    std::map<std::wstring, std::wstring> keys;
    std::vector<std::string> log;
    std::vector<std::wstring> warnings;
    std::vector<std::wstring> shownResults;
    std::string acceptedPicture;
};

HttpAttempt FakeTransport::Post(const HttpPost& post) {
    posts.push_back(post);
    host_.log.push_back(host_.inProgress ? "post while busy" : "post");
    const std::optional<std::string>& step = script[std::min(posts.size(), script.size()) - 1];
    return step ? HttpAttempt{true, *step, replyContentType} : HttpAttempt{false, {}, {}};
}

// The host's log lines that start with the prefix.
std::vector<std::string> Log(const FakeHost& host, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : host.log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

class Client : public testing::Test {
protected:
    FakeHost host;
    FakeTransport transport{host};
    ServiceClient client{kBase, transport, host, host};
};

TEST_F(Client, AcceptedUploadIsRecordedThenTheFileDeleted) {
    transport.script = {R"({"success":{"image_id":"abc","text":"http://h/file/abc"}})"};
    EXPECT_TRUE(client.UploadPicture(kPicture));
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "read " + ToUtf8(kPicture), "animate", "busy", "post while busy", "idle", "still",
                            "accepted 100 abc http://h/file/abc " + ToUtf8(kPicture), "delete " + ToUtf8(kPicture)}));
    EXPECT_TRUE(host.warnings.empty());
    // The record's preview is made from the bytes that were read once and sent; the link is shown after the record.
    EXPECT_EQ(host.acceptedPicture, kJpeg);
    EXPECT_EQ(host.shownResults, (std::vector<std::wstring>{L"http://h/file/abc"}));
    ASSERT_EQ(transport.posts.size(), 1u);
    const HttpPost& post = transport.posts[0];
    EXPECT_EQ(post.url, kBase + L"/upload/");
    EXPECT_EQ(post.connectTimeoutMs, 2000u);
    EXPECT_EQ(post.readTimeoutMs, 5000u);
    std::vector<MultipartPart> parts = servicewire::Parse(post.contentType, *post.body);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].content, "0123456789ABCDEF");
    EXPECT_EQ(parts[1].content, "100");
    EXPECT_EQ(parts[2].content, "json");
    EXPECT_EQ(parts[3].fileName, "shot.jpg");
    EXPECT_EQ(parts[3].content, kJpeg);
}

struct UploadCase {
    const char* what;
    Script script;
    size_t posts;
    bool accepted;
    std::wstring warning; // the text of the upload warning, empty for none
};

TEST_F(Client, UploadPassesAttemptsAndTheWarningFollowTheReplies) {
    const std::string refused = R"({"error":{"text":"Слишком большой файл"}})";
    const std::string good = R"({"success":{"image_id":"id_1","text":"L"}})";
    const UploadCase cases[] = {
        {"refused every time: 5 passes of one attempt, the service's text",
         {refused},
         5,
         false,
         L"Слишком большой файл"},
        {"never a reply: 5 passes of 3 attempts, the default text", {std::nullopt}, 15, false, UploadFailedString},
        {"attempts fail twice, the third is accepted", {std::nullopt, std::nullopt, good}, 3, true, L""},
        {"no text in success: the next pass uploads again", {R"({"success":{"image_id":"1"}})", good}, 2, true, L""},
        {"whitespace after the colon is accepted", {R"({"success": {"image_id" : "1", "text": "L"}})"}, 1, true, L""},
        {"a literal true is no success", {R"({"success":true})"}, 5, false, UploadFailedString},
        {"the last pass's text counts: garbage at the end gives the default",
         {refused, refused, refused, refused, "<html>"},
         5,
         false,
         UploadFailedString},
        {"an error without a text gives the default", {R"({"error":{"code":"x"}})"}, 5, false, UploadFailedString},
        {"an error that is not an object gives the default", {R"({"error":"T"})"}, 5, false, UploadFailedString},
        {"an empty reply is not handled", {""}, 5, false, UploadFailedString},
        {"a path in the id makes the reply unreadable",
         {R"({"success":{"image_id":"..\\x","text":"L"}})", good},
         2,
         true,
         L""},
        {"an id over 128 characters is unreadable",
         {R"({"success":{"image_id":")" + std::string(129, 'a') + R"(","text":"L"}})"},
         5,
         false,
         UploadFailedString},
        {"an id with a dot is accepted at once", {R"({"success":{"image_id":"abc.jpg","text":"L"}})"}, 1, true, L""},
        {"an id of 128 characters is accepted",
         {R"({"success":{"image_id":")" + std::string(128, 'a') + R"(","text":"L"}})"},
         1,
         true,
         L""},
        {"an id ending in a dot is unreadable",
         {R"({"success":{"image_id":"abc.","text":"L"}})"},
         5,
         false,
         UploadFailedString},
        {"a refusal, then acceptance", {refused, good}, 2, true, L""},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        FakeTransport t(h);
        t.script = c.script;
        h.logWarnings = true;
        ServiceClient client(kBase, t, h, h);
        EXPECT_EQ(client.UploadPicture(kPicture), c.accepted);
        EXPECT_EQ(t.posts.size(), c.posts);
        EXPECT_EQ(h.warnings, c.warning.empty()
                                  ? std::vector<std::wstring>{}
                                  : std::vector<std::wstring>{UploadErrorCaptionString + L"|" + c.warning});
        if (c.accepted)
            EXPECT_EQ(h.log.back(), "delete " + ToUtf8(kPicture));
        else
            EXPECT_EQ(std::vector<std::string>(h.log.end() - 4, h.log.end()),
                      (std::vector<std::string>{"keep " + ToUtf8(kPicture), "delete " + ToUtf8(kPicture), "warn",
                                                "told shot.jpg no"}));
        // A fresh key per pass; the attempts of one pass share theirs.
        std::set<std::string> keys;
        for (size_t i = 0; i < t.posts.size(); ++i)
            keys.insert(t.Part(i, "key"));
        const size_t passes = c.posts == 15 ? 5 : c.posts == 3 ? 1 : c.posts;
        EXPECT_EQ(keys.size(), passes);
    }
}

TEST_F(Client, ARefusalIsReadInTheCharacterSetItsReplyDeclares) {
    // "Слишком большой файл" in windows-1251, and in UTF-8.
    const std::string cp1251 = "{\"error\":{\"text\":\"\xD1\xEB\xE8\xF8\xEA\xEE\xEC \xE1\xEE\xEB\xFC\xF8\xEE\xE9 "
                               "\xF4\xE0\xE9\xEB\"}}";
    const std::string utf8 = ToUtf8(L"{\"error\":{\"text\":\"Слишком большой файл\"}}");
    struct Case {
        std::string contentType;
        std::string body;
    } cases[] = {{"application/json; charset=windows-1251", cp1251},
                 {"application/json;charset=\"CP1251\"", cp1251},
                 {"application/json; charset=utf-8", utf8},
                 {"application/json", utf8},
                 {"", utf8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        FakeHost h;
        FakeTransport t(h);
        t.script = {c.body};
        t.replyContentType = c.contentType;
        ServiceClient client(kBase, t, h, h);
        EXPECT_FALSE(client.UploadPicture(kPicture));
        EXPECT_EQ(h.warnings, std::vector<std::wstring>{UploadErrorCaptionString + L"|Слишком большой файл"});
    }
}

TEST_F(Client, BusyFlagCoversTheAttemptsOnlyAndPutsBackWhatItFound) {
    transport.script = {std::nullopt};
    host.inProgress = true; // an upload further up the stack still runs
    client.UploadPicture(kPicture);
    EXPECT_TRUE(host.inProgress);
    EXPECT_EQ(Log(host, "post").size(), 15u);
    EXPECT_EQ(Log(host, "post while busy").size(), 15u);
    host.inProgress = false;
    host.log.clear();
    client.UploadPicture(kPicture);
    EXPECT_FALSE(host.inProgress);
    EXPECT_EQ(Log(host, "animate").size(), 5u);
    EXPECT_EQ(Log(host, "still").size(), 5u);
}

TEST_F(Client, UnreadablePictureIsNeverSentButStillReportedAndKeptForLater) {
    host.picture = std::nullopt;
    EXPECT_FALSE(client.UploadPicture(kPicture));
    EXPECT_TRUE(transport.posts.empty());
    EXPECT_EQ(host.warnings, (std::vector<std::wstring>{UploadErrorCaptionString + L"|" + UploadFailedString}));
    EXPECT_EQ(Log(host, "keep"), std::vector<std::string>{"keep " + ToUtf8(kPicture)});
}

TEST_F(Client, FailedUploadIsKeptBeforeTheWarningAndDeletedOnlyWhenItCannotBe) {
    struct Case {
        ServiceHost::Kept kept;
        std::vector<std::string> tail; // the log after the last pass
    } cases[] = {
        {ServiceHost::Kept::Yes, {"keep " + ToUtf8(kPicture), "warn", "told shot.jpg kept"}},
        {ServiceHost::Kept::Full,
         {"keep " + ToUtf8(kPicture), "delete " + ToUtf8(kPicture), "warn", "told shot.jpg full"}},
        {ServiceHost::Kept::No, {"keep " + ToUtf8(kPicture), "delete " + ToUtf8(kPicture), "warn", "told shot.jpg no"}},
    };
    for (const Case& c : cases) {
        FakeHost h;
        FakeTransport t(h);
        t.script = {R"({"error":{"text":"T"}})"};
        h.keeps = c.kept;
        h.logWarnings = true;
        ServiceClient client(kBase, t, h, h);
        EXPECT_FALSE(client.UploadPicture(kPicture));
        EXPECT_EQ(std::vector<std::string>(h.log.end() - static_cast<std::ptrdiff_t>(c.tail.size()), h.log.end()),
                  c.tail);
        EXPECT_EQ(Log(h, "delete").size(), c.kept == ServiceHost::Kept::Yes ? 0u : 1u);
    }
}

TEST_F(Client, QuietUploadIsOnePassWithoutWindowOrBoxAndDeletesOnlyWhatWasAccepted) {
    struct Case {
        const char* what;
        Script script;
        ServiceClient::QuietResult result;
        size_t posts;
    } cases[] = {
        {"accepted", {R"({"success":{"image_id":"abc","text":"L"}})"}, ServiceClient::QuietResult::Accepted, 1},
        {"refused", {R"({"error":{"text":"T"}})"}, ServiceClient::QuietResult::Refused, 1},
        {"no reply: the 3 attempts of one pass", {std::nullopt}, ServiceClient::QuietResult::NoReply, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        FakeTransport t(h);
        t.script = c.script;
        ServiceClient client(kBase, t, h, h);
        EXPECT_EQ(client.UploadQuietly(kPicture), c.result);
        EXPECT_EQ(t.posts.size(), c.posts);
        EXPECT_TRUE(h.warnings.empty());
        EXPECT_TRUE(h.shownResults.empty());
        EXPECT_TRUE(Log(h, "keep").empty());
        const bool accepted = c.result == ServiceClient::QuietResult::Accepted;
        EXPECT_EQ(Log(h, "accepted").size(), accepted ? 1u : 0u);
        EXPECT_EQ(Log(h, "delete").size(), accepted ? 1u : 0u);
    }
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
        h.keys[L"P"] = L"42";
        FakeTransport t(h);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        EXPECT_EQ(client.DeleteImage(L"P"), c.ok);
        EXPECT_EQ(h.warnings, c.warned ? std::vector<std::wstring>{DeleteErrorCaptionString + L"|" + DeleteFailedString}
                                       : std::vector<std::wstring>{});
        EXPECT_EQ(t.posts.size(), c.reply ? 1u : 3u);
        EXPECT_EQ(t.posts[0].url, kBase + L"/upload/delete/");
        EXPECT_EQ(t.Part(0, "image"), "P");
        EXPECT_EQ(t.Part(0, "key"), "42");
    }
}

TEST_F(Client, CommentIsStoredOnlyOnSuccessAndItsWarningShownOnce) {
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
        FakeTransport t(h);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        RequestResult result = client.SendComment(L"P", comment);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.warningShown, c.warned);
        EXPECT_EQ(h.warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(h.warnings[0], CommentErrorCaptionString + L"|" + CommentFailedString);
        }
        const std::vector<std::string> log =
            c.ok ? std::vector<std::string>{"post", "comment stored P " + ToUtf8(comment)}
                 : std::vector<std::string>(t.posts.size(), "post");
        EXPECT_EQ(h.log, log);
        EXPECT_EQ(t.posts[0].url, kBase + L"/upload/setcomment/");
        // No key is stored for P: the empty key goes out.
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
        h.keys[L"P"] = L"7";
        FakeTransport t(h);
        t.script = {c.reply};
        ServiceClient client(kBase, t, h, h);
        RequestResult result = client.RequestEditLink(L"P");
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
