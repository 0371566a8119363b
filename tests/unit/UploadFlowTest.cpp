// The upload's rules against scripted replies: passes, keys, the busy flag, what is recorded and kept, which warning
// the user sees, once, and the waiting pictures sent again (through a channel that answers at once).
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ServiceWire.h"
#include "app/UploadFlow.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "history/ImageId.h"

namespace {
const std::wstring kBase = L"http://127.0.0.1:9";
const std::wstring kPicture = L"C:\\data\\Glimmet\\shot.jpg";
const std::string kJpeg = "\xFF\xD8jpeg\xFF\xD9";
const std::string kAccepted = R"({"success":{"image_id":"abc","text":"L"}})";
const std::wstring kOnTheDesktop = L"C:\\Users\\u\\Desktop\\shot.jpg";

using servicewire::Script;
using servicewire::ScriptedTransport;

class FakeHost : public RequestIdentity,
                 public RequestPrompts,
                 public PictureFiles,
                 public UploadRecords,
                 public UploadProgress,
                 public UploadPrompts {
public:
    std::wstring UserId() override { return L"0123456789ABCDEF"; }
    std::uint32_t NextUploadKey() override { return nextKey++; }
    std::optional<std::string> ReadPicture(const std::wstring& path) override {
        log.push_back("read " + ToUtf8(path));
        return picture;
    }
    void DeletePicture(const std::wstring& path) override { log.push_back("delete " + ToUtf8(path)); }
    Kept KeepForLater(const std::wstring& path, std::wstring& keptAt) override {
        log.push_back("keep " + ToUtf8(path));
        keptAt = keeps == Kept::Full ? kOnTheDesktop : path;
        return keeps;
    }
    bool SetAsideRefused(const std::wstring& path) override {
        log.push_back("refuse " + ToUtf8(path));
        return true;
    }
    std::vector<std::wstring> WaitingPictures() const override { return waiting; }
    bool AcceptsImageId(const std::wstring& imageId) override { return IsAcceptableImageId(imageId); }
    bool UploadAccepted(const AcceptedUpload& u) override {
        log.push_back("accepted " + ToUtf8(u.key) + " " + ToUtf8(u.imageId) + " " + ToUtf8(u.link) + " " +
                      ToUtf8(u.path));
        acceptedPicture = std::string(u.picture);
        return recordsStored;
    }
    bool ActionOnTheStack() const override { return historyAction; }
    bool SetUploadInProgress(bool value) override {
        log.push_back(value ? "busy" : "idle");
        const bool previous = inProgress;
        inProgress = value;
        return previous;
    }
    void StartUploadAnimation() override { log.push_back("animate"); }
    void StopUploadAnimation() override { log.push_back("still"); }
    void ShowUploadResult(const std::wstring& link) override { shownResults.push_back(link); }
    void ShowNotice(const std::wstring& text) override { log.push_back("notice " + ToUtf8(text)); }
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override {
        warnings.push_back(caption + L"|" + text);
        log.push_back("warn");
    }
    void OpenWebAddress(const std::wstring&) override { ADD_FAILURE() << "an upload opens no address"; }

    std::uint32_t nextKey = 100;
    std::optional<std::string> picture = kJpeg;
    bool inProgress = false;
    bool historyAction = false;
    bool recordsStored = true;
    Kept keeps = Kept::Yes;
    std::vector<std::wstring> waiting;
    std::vector<std::string> log;
    std::vector<std::wstring> warnings;
    std::vector<std::wstring> shownResults;
    std::string acceptedPicture;
};

// The host's log lines that start with the prefix.
std::vector<std::string> Log(const FakeHost& host, const std::string& prefix) {
    return servicewire::LinesStartingWith(host.log, prefix);
}

std::vector<std::string> Tail(const std::vector<std::string>& log, size_t lines) {
    return std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(std::min(lines, log.size())), log.end());
}

// Sends a resend's pass at once through the test's client and hands its reply straight back; records the waits.
struct InstantResend : ResendChannel {
    explicit InstantResend(ServiceClient& c) : client(c) {}
    void SendPass(const std::wstring&, const std::wstring& key, const std::wstring& fileName,
                  const std::string& bytes) override {
        upload->ResendAnswered(client.PostUpload(key, fileName, bytes));
    }
    void CallAgainAfter(unsigned waitMs) override { waits.push_back(waitMs); }
    ServiceClient& client;
    UploadFlow* upload = nullptr;
    std::vector<unsigned> waits;
};

// A host, its transport, the requests and the upload, as the program wires them.
struct Wired {
    Wired() { resends.upload = &upload; }
    FakeHost host;
    ScriptedTransport transport{host.log, host.inProgress};
    ServiceClient client{kBase, transport, host, host};
    InstantResend resends{client};
    UploadFlow upload{client, host, host, host, host, host, resends};
};

class Upload : public testing::Test, protected Wired {};

TEST_F(Upload, AcceptedUploadIsRecordedThenTheFileDeleted) {
    transport.script = {R"({"success":{"image_id":"abc","text":"http://h/file/abc"}})"};
    EXPECT_TRUE(upload.UploadPicture(kPicture));
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "read " + ToUtf8(kPicture), "animate", "busy", "post while busy", "idle", "still",
                            "accepted 100 abc http://h/file/abc " + ToUtf8(kPicture), "delete " + ToUtf8(kPicture)}));
    EXPECT_TRUE(host.warnings.empty());
    // The record's preview is made from the bytes that were read once and sent; the link is shown after the record.
    EXPECT_EQ(host.acceptedPicture, kJpeg);
    EXPECT_EQ(host.shownResults, (std::vector<std::wstring>{L"http://h/file/abc"}));
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.Part(0, "key"), "100");
    std::vector<MultipartPart> parts = servicewire::Parse(transport.posts[0].contentType, *transport.posts[0].body);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[3].fileName, "shot.jpg");
    EXPECT_EQ(parts[3].content, kJpeg);
}

struct UploadCase {
    const char* what;
    Script script;
    size_t posts;
    size_t passes; // each with a key of its own
    bool accepted;
    std::wstring warning; // the text of the upload warning, empty for none
};

TEST_F(Upload, PassesAttemptsAndTheWarningFollowTheReplies) {
    const std::string refused = R"({"error":{"text":"Слишком большой файл"}})";
    const std::string good = R"({"success":{"image_id":"id_1","text":"L"}})";
    const UploadCase cases[] = {
        {"refused every time: 5 passes of one attempt, the service's text",
         {refused},
         5,
         5,
         false,
         L"Слишком большой файл"},
        {"never a reply: 5 passes of 3 attempts, the default text", {std::nullopt}, 15, 5, false, UploadFailedString},
        {"attempts fail twice, the third is accepted", {std::nullopt, std::nullopt, good}, 3, 1, true, L""},
        {"no text in success: the next pass uploads again", {R"({"success":{"image_id":"1"}})", good}, 2, 2, true, L""},
        {"whitespace after the colon is accepted",
         {R"({"success": {"image_id" : "1", "text": "L"}})"},
         1,
         1,
         true,
         L""},
        {"a literal true is no success", {R"({"success":true})"}, 5, 5, false, UploadFailedString},
        {"the last pass's text counts: garbage at the end gives the default",
         {refused, refused, refused, refused, "<html>"},
         5,
         5,
         false,
         UploadFailedString},
        {"an error without a text gives the default", {R"({"error":{"code":"x"}})"}, 5, 5, false, UploadFailedString},
        {"an error that is not an object gives the default", {R"({"error":"T"})"}, 5, 5, false, UploadFailedString},
        {"an empty reply is not handled", {""}, 5, 5, false, UploadFailedString},
        {"a path in the id makes the reply unreadable",
         {R"({"success":{"image_id":"..\\x","text":"L"}})", good},
         2,
         2,
         true,
         L""},
        {"an id over 128 characters is unreadable",
         {R"({"success":{"image_id":")" + std::string(129, 'a') + R"(","text":"L"}})"},
         5,
         5,
         false,
         UploadFailedString},
        {"an id with a dot is accepted at once", {R"({"success":{"image_id":"abc.jpg","text":"L"}})"}, 1, 1, true, L""},
        {"an id of 128 characters is accepted",
         {R"({"success":{"image_id":")" + std::string(128, 'a') + R"(","text":"L"}})"},
         1,
         1,
         true,
         L""},
        {"an id ending in a dot is unreadable",
         {R"({"success":{"image_id":"abc.","text":"L"}})"},
         5,
         5,
         false,
         UploadFailedString},
        {"a refusal, then acceptance", {refused, good}, 2, 2, true, L""},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Wired w;
        w.transport.script = c.script;
        EXPECT_EQ(w.upload.UploadPicture(kPicture), c.accepted);
        EXPECT_EQ(w.transport.posts.size(), c.posts);
        EXPECT_EQ(w.host.warnings, c.warning.empty()
                                       ? std::vector<std::wstring>{}
                                       : std::vector<std::wstring>{UploadErrorCaptionString + L"|" + c.warning});
        if (c.accepted)
            EXPECT_EQ(w.host.log.back(), "delete " + ToUtf8(kPicture));
        else
            EXPECT_EQ(Tail(w.host.log, 3),
                      (std::vector<std::string>{"keep " + ToUtf8(kPicture), "warn",
                                                "notice " + ToUtf8(OutboxKeptString) + "\nshot.jpg"}));
        // A fresh key per pass; the attempts of one pass share theirs.
        std::set<std::string> keys;
        for (size_t i = 0; i < w.transport.posts.size(); ++i)
            keys.insert(w.transport.Part(i, "key"));
        EXPECT_EQ(keys.size(), c.passes);
    }
}

TEST_F(Upload, ARefusalIsReadInTheCharacterSetItsReplyDeclares) {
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
        Wired w;
        w.transport.script = {c.body};
        w.transport.replyContentType = c.contentType;
        EXPECT_FALSE(w.upload.UploadPicture(kPicture));
        EXPECT_EQ(w.host.warnings, std::vector<std::wstring>{UploadErrorCaptionString + L"|Слишком большой файл"});
    }
}

TEST_F(Upload, BusyFlagCoversTheAttemptsOnlyAndPutsBackWhatItFound) {
    transport.script = {std::nullopt};
    host.inProgress = true; // an upload further up the stack still runs
    upload.UploadPicture(kPicture);
    EXPECT_TRUE(host.inProgress);
    EXPECT_EQ(Log(host, "post").size(), 15u);
    EXPECT_EQ(Log(host, "post while busy").size(), 15u);
    host.inProgress = false;
    host.log.clear();
    upload.UploadPicture(kPicture);
    EXPECT_FALSE(host.inProgress);
    EXPECT_EQ(Log(host, "animate").size(), 5u);
    EXPECT_EQ(Log(host, "still").size(), 5u);
}

TEST_F(Upload, UnreadablePictureIsNeverSentButStillReportedAndKeptForLater) {
    host.picture = std::nullopt;
    EXPECT_FALSE(upload.UploadPicture(kPicture));
    EXPECT_TRUE(transport.posts.empty());
    EXPECT_EQ(host.warnings, (std::vector<std::wstring>{UploadErrorCaptionString + L"|" + UploadFailedString}));
    EXPECT_EQ(Log(host, "keep"), std::vector<std::string>{"keep " + ToUtf8(kPicture)});
}

// The picture was in the outbox before the first pass: it stays there, or, past the outbox's bound, goes where the
// box says. It is never deleted.
TEST_F(Upload, FailedUploadStaysForLaterOrWhereTheBoxSaysAndIsNeverDeleted) {
    const std::string keep = "keep " + ToUtf8(kPicture);
    const std::wstring fullText = OutboxFullCaptionString + L"|" + OutboxFullString + L"\r\n";
    struct Case {
        PictureFiles::Kept kept;
        std::vector<std::string> tail;      // the log after the last pass
        std::vector<std::wstring> warnings; // after the upload's own
    } cases[] = {
        {PictureFiles::Kept::Yes, {keep, "warn", "notice " + ToUtf8(OutboxKeptString) + "\nshot.jpg"}, {}},
        {PictureFiles::Kept::Full, {keep, "warn", "warn"}, {fullText + kOnTheDesktop}},
        {PictureFiles::Kept::No, {keep, "warn", "warn"}, {fullText + kPicture}},
    };
    for (const Case& c : cases) {
        Wired w;
        w.transport.script = {R"({"error":{"text":"T"}})"};
        w.host.keeps = c.kept;
        EXPECT_FALSE(w.upload.UploadPicture(kPicture));
        EXPECT_EQ(Tail(w.host.log, c.tail.size()), c.tail);
        EXPECT_TRUE(Log(w.host, "delete").empty());
        std::vector<std::wstring> warnings{UploadErrorCaptionString + L"|T"};
        warnings.insert(warnings.end(), c.warnings.begin(), c.warnings.end());
        EXPECT_EQ(w.host.warnings, warnings);
    }
}

// Accepted, but the record could not be stored: the picture stays for the next start, and this run does not send it
// again, not even in the round that follows.
TEST_F(Upload, AcceptedPictureWithoutAStoredRecordStaysAndIsNotSentAgainInThisRun) {
    host.recordsStored = false;
    host.waiting = {kPicture};
    transport.script = {kAccepted, kAccepted};
    EXPECT_TRUE(upload.UploadPicture(kPicture));
    EXPECT_TRUE(Log(host, "delete").empty());
    upload.SendOutbox();
    EXPECT_EQ(transport.posts.size(), 1u);
}

TEST_F(Upload, OnceTheProgramEndsNothingMoreIsShownButThePictureIsStillKept) {
    transport.script = {std::nullopt};
    transport.cancelled = true;
    host.keeps = PictureFiles::Kept::Full;
    EXPECT_FALSE(upload.UploadPicture(kPicture));
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_TRUE(Log(host, "notice").empty());
    EXPECT_EQ(Log(host, "keep").size(), 1u);

    Wired accepted;
    accepted.transport.script = {kAccepted};
    accepted.transport.cancelled = true;
    EXPECT_TRUE(accepted.upload.UploadPicture(kPicture));
    EXPECT_EQ(Log(accepted.host, "accepted").size(), 1u); // recorded, but no window comes up
    EXPECT_TRUE(accepted.host.shownResults.empty());
}

TEST_F(Upload, ResentPictureIsOnePassWithoutWindowOrBoxDeletedOnceAcceptedAndSetAsideOnceRefused) {
    const std::string path = ToUtf8(kPicture);
    struct Case {
        const char* what;
        Script script;
        size_t posts;
        std::vector<std::string> outcome; // the log lines of what became of the picture
        std::vector<unsigned> waits;
    } cases[] = {
        {"accepted", {kAccepted}, 1, {"accepted 100 abc L " + path, "delete " + path}, {}},
        {"refused: set aside, with one notice",
         {R"({"error":{"text":"T"}})"},
         1,
         {"refuse " + path, "notice " + ToUtf8(OutboxRefusedString) + "\nshot.jpg"},
         {}},
        {"no reply: the 3 attempts of one pass, then a wait", {std::nullopt}, 3, {}, {ResendBackoff::kFirstMs}},
        {"an unreadable reply is no refusal", {"<html>"}, 1, {}, {ResendBackoff::kFirstMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired w;
        w.host.waiting = {kPicture};
        w.transport.script = c.script;
        w.upload.SendOutbox();
        EXPECT_EQ(w.transport.posts.size(), c.posts);
        EXPECT_TRUE(w.host.warnings.empty());
        EXPECT_TRUE(w.host.shownResults.empty());
        EXPECT_TRUE(Log(w.host, "keep").empty());
        std::vector<std::string> outcome;
        for (const std::string& line : w.host.log)
            if (line.rfind("accepted", 0) == 0 || line.rfind("delete", 0) == 0 || line.rfind("refuse", 0) == 0 ||
                line.rfind("notice", 0) == 0)
                outcome.push_back(line);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(w.resends.waits, c.waits);
        EXPECT_FALSE(w.host.inProgress) << "a resend never refuses captures";
    }
}

TEST_F(Upload, WaitingPicturesGoOldestFirstPastRefusalsUntilOneGetsNoReply) {
    host.waiting = {L"C:\\o\\1.jpg", L"C:\\o\\2.jpg", L"C:\\o\\3.jpg", L"C:\\o\\4.jpg"};
    // 1 accepted, 2 refused, 3 never answered (its 3 attempts): 4 is not tried.
    transport.script = {kAccepted, R"({"error":{"text":"T"}})", std::nullopt};
    upload.SendOutbox();
    EXPECT_EQ(Log(host, "read"),
              (std::vector<std::string>{"read C:\\o\\1.jpg", "read C:\\o\\2.jpg", "read C:\\o\\3.jpg"}));
    EXPECT_EQ(Log(host, "delete"), std::vector<std::string>{"delete C:\\o\\1.jpg"});
    EXPECT_EQ(Log(host, "refuse"), std::vector<std::string>{"refuse C:\\o\\2.jpg"});
    EXPECT_EQ(transport.posts.size(), 5u);
    EXPECT_EQ(resends.waits, std::vector<unsigned>{ResendBackoff::kFirstMs});
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_TRUE(host.shownResults.empty());
}

TEST_F(Upload, WaitingPicturesFollowAnAcceptedUploadButNotAFailedOneNorAHistoryAction) {
    struct Case {
        const char* what;
        bool upload; // a captured picture first, or the outbox's own round
        bool historyAction;
        Script script;
        size_t waitingRead;
    } cases[] = {
        {"after an accepted upload", true, false, {kAccepted}, 1},
        {"after a failed upload", true, false, {std::nullopt}, 0},
        {"the round of its own", false, false, {kAccepted}, 1},
        {"a history action on the stack", false, true, {kAccepted}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wired w;
        w.host.waiting = {L"C:\\o\\1.jpg"};
        w.host.historyAction = c.historyAction;
        w.transport.script = c.script;
        if (c.upload)
            w.upload.UploadPicture(kPicture);
        else
            w.upload.SendOutbox();
        EXPECT_EQ(Log(w.host, "read C:\\o\\").size(), c.waitingRead);
        EXPECT_FALSE(w.upload.Busy());
    }
}
} // namespace

namespace {
TEST(ResendBackoff, AMinuteDoublingToAnHourAndFromTheStartAgainOnceReset) {
    ResendBackoff backoff;
    std::vector<unsigned> minutes;
    for (int i = 0; i < 9; ++i)
        minutes.push_back(backoff.NextWaitMs() / 60000);
    EXPECT_EQ(minutes, (std::vector<unsigned>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    backoff.Reset();
    EXPECT_EQ(backoff.NextWaitMs(), ResendBackoff::kFirstMs);
}

// After a round that got no reply nothing is sent until the wait is over; an accepted upload ends the wait at once
// and starts the next round from a minute again.
TEST_F(Upload, NoReplyHoldsTheOutboxUntilTheWaitIsOverOrAnUploadIsAccepted) {
    host.waiting = {L"C:\\o\\1.jpg"};
    transport.script = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    upload.SendOutbox();
    upload.SendOutbox(); // the start's round, asked for again: it waits
    EXPECT_EQ(transport.posts.size(), 3u);
    upload.BackOffEnded();
    EXPECT_EQ(transport.posts.size(), 6u);
    EXPECT_EQ(resends.waits, (std::vector<unsigned>{ResendBackoff::kFirstMs, 2 * ResendBackoff::kFirstMs}));

    transport.script = {kAccepted, kAccepted};
    EXPECT_TRUE(upload.UploadPicture(kPicture));
    EXPECT_EQ(Log(host, "read C:\\o\\1.jpg").size(), 3u) << "sent again at once";
    EXPECT_EQ(Log(host, "delete C:\\o\\1.jpg").size(), 1u);
}

// A reply that comes while a history action is on the stack waits until the action has returned.
TEST_F(Upload, AReplyDuringAHistoryActionIsHandledOnceItHasReturned) {
    host.waiting = {L"C:\\o\\1.jpg"};
    struct HoldingChannel : ResendChannel {
        void SendPass(const std::wstring&, const std::wstring&, const std::wstring&, const std::string&) override {
            ++passes;
        }
        void CallAgainAfter(unsigned) override { ++waits; }
        int passes = 0;
        int waits = 0;
    } channel;
    UploadFlow held{client, host, host, host, host, host, channel};
    held.SendOutbox();
    ASSERT_EQ(channel.passes, 1);
    host.historyAction = true;
    held.ResendAnswered(std::wstring(L"{\"success\":{\"image_id\":\"abc\",\"text\":\"L\"}}"));
    EXPECT_TRUE(Log(host, "accepted").empty());
    EXPECT_EQ(channel.waits, 1);
    host.historyAction = false;
    held.BackOffEnded();
    EXPECT_EQ(Log(host, "accepted").size(), 1u);
    EXPECT_EQ(Log(host, "delete C:\\o\\1.jpg").size(), 1u);
}
} // namespace
