#include "app/UploadFlow.h"

#include <algorithm>

#include "base/OnTheStack.h"
#include "base/Texts.h"

namespace {
constexpr int kUploadPasses = 5;
// A history action on the stack holds the outbox up only this long at a time.
constexpr unsigned kHistoryActionWaitMs = 1000;
} // namespace

UploadFlow::UploadFlow(ServiceClient& client, RequestIdentity& identity, PictureFiles& files, UploadRecords& records,
                       UploadProgress& progress, UploadPrompts& prompts, ResendChannel& resends)
    : client_(client), identity_(identity), files_(files), records_(records), progress_(progress), prompts_(prompts),
      resends_(resends) {}

bool UploadFlow::UploadPicture(const std::wstring& path) {
    bool accepted = false;
    {
        OnTheStack busy(busy_);
        accepted = UploadWithPasses(path);
    }
    if (!accepted)
        return false;
    // The service is back: what waited for it goes now, without the wait a failure asked for.
    backoff_.Reset();
    waiting_ = false;
    SendOutbox();
    return true;
}

bool UploadFlow::UploadWithPasses(const std::wstring& path) {
    bool accepted = false;
    bool recorded = false;
    std::wstring errorText;
    // The outbox's round leaves this picture alone while its own passes run.
    inHand_.push_back(path);
    // Read once for all passes; a file that cannot be read is never sent.
    if (std::optional<std::string> bytes = files_.ReadPicture(path)) {
        const std::wstring fileName = FileNameOf(path);
        for (int pass = 0; pass < kUploadPasses && !accepted; ++pass) {
            const std::wstring key = KeyText(identity_.NextUploadKey());
            progress_.StartUploadAnimation();
            std::optional<std::wstring> reply = PostPass(key, fileName, *bytes);
            progress_.StopUploadAnimation();
            errorText.clear();
            if (reply && !reply->empty())
                accepted = HandleReply(*reply, key, path, *bytes, false, errorText, recorded);
        }
    }
    inHand_.erase(std::find(inHand_.begin(), inHand_.end(), path));
    if (accepted) {
        // Without its record the picture stays for the next start, which sends it again.
        if (recorded)
            files_.DeletePicture(path);
        else
            settled_.insert(path);
        return true;
    }
    // The picture was in the outbox before the first pass: a program ended under the box loses nothing.
    std::wstring keptAt;
    const PictureFiles::Kept kept = files_.KeepForLater(path, keptAt);
    if (!client_.Cancelled())
        prompts_.ShowWarning(UploadErrorCaptionString, errorText.empty() ? UploadFailedString : errorText);
    TellKept(FileNameOf(path), kept, keptAt);
    return false;
}

std::optional<std::wstring> UploadFlow::PostPass(const std::wstring& key, const std::wstring& fileName,
                                                 const std::string& bytes) {
    const bool previous = progress_.SetUploadInProgress(true);
    std::optional<std::wstring> reply = client_.PostUpload(key, fileName, bytes);
    progress_.SetUploadInProgress(previous);
    return reply;
}

bool UploadFlow::HandleReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                             const std::string& bytes, bool quiet, std::wstring& errorText, bool& recorded) {
    const UploadReply read = ReadUploadReply(reply);
    if (read.kind == UploadReply::Kind::Refused)
        errorText = read.error;
    // The id names files and registry entries here: one the records refuse makes the reply unreadable.
    if (read.kind != UploadReply::Kind::Accepted || !records_.AcceptsImageId(read.imageId))
        return false;
    AcceptedUpload upload;
    upload.key = key;
    upload.imageId = read.imageId;
    upload.link = read.link;
    upload.path = path;
    upload.picture = bytes;
    recorded = records_.UploadAccepted(upload);
    if (!quiet && !client_.Cancelled())
        prompts_.ShowUploadResult(upload.link);
    return true;
}

void UploadFlow::TellKept(const std::wstring& fileName, PictureFiles::Kept kept, const std::wstring& keptAt) {
    if (client_.Cancelled())
        return;
    if (kept == PictureFiles::Kept::Yes)
        prompts_.ShowNotice(OutboxKeptString + L"\n" + fileName);
    else
        prompts_.ShowWarning(OutboxFullCaptionString, OutboxFullString + L"\r\n" + keptAt);
}

void UploadFlow::SendOutbox() {
    if (resend_ || waiting_ || busy_ > 0 || client_.Cancelled())
        return;
    if (records_.ActionOnTheStack()) {
        WaitBeforeTheNextRound(kHistoryActionWaitMs);
        return;
    }
    round_.clear();
    SendNext();
}

void UploadFlow::BackOffEnded() {
    waiting_ = false;
    if (heldReply_) {
        const std::optional<std::wstring> reply = *heldReply_;
        heldReply_.reset();
        ResendAnswered(reply);
        return;
    }
    SendOutbox();
}

void UploadFlow::WaitBeforeTheNextRound(unsigned waitMs) {
    waiting_ = true;
    resends_.CallAgainAfter(waitMs);
}

void UploadFlow::SendNext() {
    for (const std::wstring& path : files_.WaitingPictures()) {
        if (round_.count(path) || settled_.count(path) ||
            std::find(inHand_.begin(), inHand_.end(), path) != inHand_.end())
            continue;
        round_.insert(path);
        std::optional<std::string> bytes = files_.ReadPicture(path);
        if (!bytes) {
            settled_.insert(path); // locked or gone: the next start tries it again
            continue;
        }
        resend_ = Resend{path, KeyText(identity_.NextUploadKey()), std::move(*bytes)};
        // The reply may come back inside this call (a channel that sends at once): nothing of this round is
        // touched after it.
        resends_.SendPass(identity_.UserId(), resend_->key, FileNameOf(path), resend_->bytes);
        return;
    }
}

void UploadFlow::ResendAnswered(const std::optional<std::wstring>& reply) {
    if (!resend_ || client_.Cancelled())
        return;
    if (records_.ActionOnTheStack()) {
        // The history's own action first: the reply is handled once it has returned.
        heldReply_ = reply;
        WaitBeforeTheNextRound(kHistoryActionWaitMs);
        return;
    }
    const Resend sent = std::move(*resend_);
    resend_.reset();
    const UploadReply read = reply && !reply->empty() ? ReadUploadReply(*reply) : UploadReply{};
    if (read.kind == UploadReply::Kind::Refused) {
        // Refused for what it is: sending it again would not change that, and it must not hold up the others.
        if (files_.SetAsideRefused(sent.path))
            prompts_.ShowNotice(OutboxRefusedString + L"\n" + FileNameOf(sent.path));
        else
            settled_.insert(sent.path);
    } else if (read.kind == UploadReply::Kind::Accepted && records_.AcceptsImageId(read.imageId)) {
        backoff_.Reset();
        std::wstring ignored;
        bool recorded = false;
        HandleReply(*reply, sent.key, sent.path, sent.bytes, true, ignored, recorded);
        if (recorded)
            files_.DeletePicture(sent.path);
        else
            settled_.insert(sent.path);
    } else {
        // No reply, or none that speaks of the picture: the service is away, and the next round waits longer.
        WaitBeforeTheNextRound(backoff_.NextWaitMs());
        return;
    }
    SendNext();
}
