// Every request's reply rules over one reply text: the upload with its passes, the history check with its merge, the
// delete, the comment and the edit-link request each get the input as the service's reply on every attempt. What a
// reply may lead to is checked against what the host saw (one warning at most, an upload recorded only with a safe id,
// only web addresses opened, the busy flag put back), and every body the client sent is read back by the reference
// service's own parsers. Input: the reply, optionally followed by a NUL byte and the comment the user typed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Multipart.h"
#include "RequestJson.h"
#include "Tokens.h"
#include "app/UploadFlow.h"
#include "base/Texts.h"
#include "base/Utf8.h"
#include "base/WebAddress.h"
#include "history/HistoryCheck.h"
#include "history/ImageId.h"
#include "service/JsonParser.h"
#include "service/ServiceClient.h"

namespace {
const std::wstring kUserId = L"0123456789ABCDEF";
const std::wstring kImageId = L"abc";
const std::wstring kStoredKey = L"1234";
const std::wstring kPicture = L"C:\\shots\\shot.jpg";
const std::vector<std::wstring> kHistoryIds = {L"abc", L"d-e_f", L"G7"};

// Answers every attempt with the reply and keeps what was posted.
class ReplyTransport : public HttpTransport {
public:
    explicit ReplyTransport(std::string reply) : reply_(std::move(reply)) {}
    HttpAttempt Post(const HttpPost& post) override {
        posts.push_back(post);
        return {true, reply_};
    }
    std::vector<HttpPost> posts;

private:
    std::string reply_;
};

class Host : public RequestIdentity,
             public RequestPrompts,
             public PictureFiles,
             public UploadRecords,
             public UploadProgress,
             public UploadPrompts,
             public ResendChannel,
             public HistoryCheckHost {
public:
    explicit Host(ServiceClient*& client) : client_(client) {}
    std::wstring UserId() override { return kUserId; }
    std::uint32_t NextUploadKey() override { return ++lastKey; }
    std::optional<std::string> ReadPicture(const std::wstring&) override { return std::string("\xFF\xD8\xFF\xD9"); }
    void DeletePicture(const std::wstring& path) override { deleted.push_back(path); }
    Kept KeepForLater(const std::wstring& path, std::wstring& keptAt) override {
        keptAt = path;
        return Kept::Yes;
    }
    bool SetAsideRefused(const std::wstring&) override { return false; }
    void SendPass(const std::wstring&, const std::wstring&, const std::wstring&, const std::string&) override {}
    void CallAgainAfter(unsigned) override {}
    std::vector<std::wstring> WaitingPictures() const override { return {}; }
    bool ActionOnTheStack() const override { return false; }
    void ShowNotice(const std::wstring&) override {}
    bool SetUploadInProgress(bool value) override {
        const bool previous = busy;
        busy = value;
        return previous;
    }
    void StartUploadAnimation() override { ++animations; }
    void StopUploadAnimation() override { --animations; }
    bool AcceptsImageId(const std::wstring& imageId) override { return IsAcceptableImageId(imageId); }
    bool UploadAccepted(const AcceptedUpload& upload) override {
        accepted.push_back(upload);
        return true;
    }
    void ShowUploadResult(const std::wstring&) override {}
    void OpenWebAddress(const std::wstring& address) override { opened.push_back(address); }
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override {
        warnings.push_back({caption, text});
    }

    bool GetItems(HistoryStorageItems& items) override {
        for (const std::wstring& id : kHistoryIds) {
            HistoryStorageItem item;
            item.ImageID = id;
            items.push_back(item);
        }
        return true;
    }
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds) override {
        return client_->SendHistoryCheck(imageIds);
    }
    void RemoveItemByImageID(const std::wstring& imageId) override { removed.push_back(imageId); }
    void ShowSyncError() override { ++syncErrors; }

    std::uint32_t lastKey = 41;
    bool busy = false;
    int animations = 0;
    int syncErrors = 0;
    std::vector<std::wstring> deleted, opened, removed;
    std::vector<AcceptedUpload> accepted;
    std::vector<std::pair<std::wstring, std::wstring>> warnings;

private:
    ServiceClient*& client_;
};

// A posted body as the reference service reads it.
std::vector<MultipartPart> ServiceParts(const HttpPost& post) {
    const std::string boundary = MultipartBoundary(post.contentType);
    FUZZ_CHECK(!boundary.empty());
    std::vector<MultipartPart> parts;
    std::string error;
    FUZZ_CHECK(ParseMultipart(*post.body, boundary, MultipartLimits{}, parts, error));
    return parts;
}

const std::string& Part(const std::vector<MultipartPart>& parts, const char* name) {
    const MultipartPart* part = FindPart(parts, name);
    FUZZ_CHECK(part);
    return part->content;
}

bool IsObject(const std::wstring& reply) {
    NameValueList list;
    return ParseJsonObject(reply, &list);
}

struct Run {
    explicit Run(const std::string& reply) : transport(reply), host(clientPointer) { clientPointer = &client; }
    ServiceClient* clientPointer = nullptr;
    ReplyTransport transport;
    Host host;
    ServiceClient client{L"http://127.0.0.1:9", transport, host, host};
    UploadFlow upload{client, host, host, host, host, host, host};
};

void CheckUpload(const std::string& reply) {
    Run run(reply);
    const bool accepted = run.upload.UploadPicture(kPicture);
    Host& host = run.host;
    // The same reply on every pass: the first pass decides.
    FUZZ_CHECK(run.transport.posts.size() == (accepted ? 1u : 5u));
    FUZZ_CHECK(host.accepted.size() == (accepted ? 1u : 0u));
    FUZZ_CHECK(host.warnings.size() == (accepted ? 0u : 1u));
    // Only an accepted picture goes; any other stays in the outbox for later.
    FUZZ_CHECK(host.deleted == (accepted ? std::vector<std::wstring>{kPicture} : std::vector<std::wstring>{}));
    FUZZ_CHECK(!host.busy && host.animations == 0);
    if (accepted) {
        const AcceptedUpload& upload = host.accepted.front();
        FUZZ_CHECK(IsAcceptableImageId(upload.imageId) && !upload.link.empty());
        FUZZ_CHECK(upload.key == L"42" && upload.path == kPicture);
    } else {
        FUZZ_CHECK(host.warnings.front().first == UploadErrorCaptionString && !host.warnings.front().second.empty());
    }
    const std::vector<MultipartPart> parts = ServiceParts(run.transport.posts.back());
    FUZZ_CHECK(IsUploadKey(Part(parts, "key")) && IsUserId(Part(parts, "UserID")));
    FUZZ_CHECK(FindPart(parts, "img")->isFile && FindPart(parts, "img")->fileName == "shot.jpg");
}

void CheckHistory(const std::string& reply) {
    Run run(reply);
    const bool matches = CheckHistoryWithServer(run.host);
    FUZZ_CHECK(run.host.syncErrors <= 1);
    FUZZ_CHECK(!matches || run.host.syncErrors == 0);
    FUZZ_CHECK(run.host.warnings.empty());
    // No reply that is not one JSON object passes for a matching history, and nothing is removed on its word.
    if (!IsObject(FromUtf8(reply))) {
        FUZZ_CHECK(!matches && run.host.syncErrors == 1 && run.host.removed.empty());
    }
    FUZZ_CHECK(run.transport.posts.size() == 1u);
    HistoryCheckRequest request;
    FUZZ_CHECK(ReadHistoryCheck(Part(ServiceParts(run.transport.posts.front()), "history"), request) ==
               HistoryCheckFault::None);
    FUZZ_CHECK(request.userId == ToUtf8(kUserId) && request.imageIds.size() == kHistoryIds.size());
    for (size_t i = 0; i < kHistoryIds.size(); ++i)
        FUZZ_CHECK(request.imageIds[i] == ToUtf8(kHistoryIds[i]));
}

void CheckDelete(const std::string& reply) {
    Run run(reply);
    const bool confirmed = run.client.DeleteImage(kImageId, kStoredKey);
    const bool readable = IsObject(FromUtf8(reply));
    FUZZ_CHECK(run.host.warnings.size() == (readable ? 0u : 1u));
    FUZZ_CHECK(!confirmed || readable);
    const std::vector<MultipartPart> parts = ServiceParts(run.transport.posts.front());
    FUZZ_CHECK(Part(parts, "image") == "abc" && Part(parts, "key") == "1234" && Part(parts, "format") == "json");
}

void CheckComment(const std::string& reply, const std::wstring& comment) {
    Run run(reply);
    const RequestResult result = run.client.SendComment(kImageId, kStoredKey, comment);
    FUZZ_CHECK(!(result.ok && result.warningShown));
    FUZZ_CHECK(run.host.warnings.size() == (result.warningShown ? 1u : 0u));
    FUZZ_CHECK(result.warningShown == !IsObject(FromUtf8(reply)));
    // The service reads back the very comment, whatever it holds.
    CommentRequest request;
    FUZZ_CHECK(ReadCommentRequest(Part(ServiceParts(run.transport.posts.front()), "comment"), request) ==
               CommentFault::None);
    FUZZ_CHECK(request.comment == ToUtf8(comment) && request.pictureId == "abc" && request.key == "1234");
    FUZZ_CHECK(request.userId == ToUtf8(kUserId));
}

void CheckEditLink(const std::string& reply) {
    Run run(reply);
    const RequestResult result = run.client.RequestEditLink(kImageId, kStoredKey);
    FUZZ_CHECK(!(result.ok && result.warningShown));
    FUZZ_CHECK(run.host.warnings.size() == (result.warningShown ? 1u : 0u));
    FUZZ_CHECK(run.host.opened.size() == (result.ok ? 1u : 0u));
    for (const std::wstring& address : run.host.opened)
        FUZZ_CHECK(IsWebAddress(address));
    if (!IsObject(FromUtf8(reply)))
        FUZZ_CHECK(result.warningShown);
    const std::vector<MultipartPart> parts = ServiceParts(run.transport.posts.front());
    FUZZ_CHECK(Part(parts, "picture_id") == "abc" && Part(parts, "key") == "1234" && !FindPart(parts, "format"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string reply = input.substr(0, nul);
    const std::wstring comment =
        nul == std::string::npos ? std::wstring(L"Снимок экрана") : FromUtf8(input.substr(nul + 1));
    CheckUpload(reply);
    CheckHistory(reply);
    CheckDelete(reply);
    CheckComment(reply, comment);
    CheckEditLink(reply);
    return 0;
}
