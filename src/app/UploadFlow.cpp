#include "app/UploadFlow.h"

#include "base/OnTheStack.h"
#include "base/Texts.h"

namespace {
constexpr int kUploadPasses = 5;
}

UploadFlow::UploadFlow(ServiceClient& client, RequestIdentity& identity, PictureFiles& files, UploadRecords& records,
                       UploadProgress& progress, UploadPrompts& prompts)
    : client_(client), identity_(identity), files_(files), records_(records), progress_(progress), prompts_(prompts) {}

bool UploadFlow::UploadPicture(const std::wstring& path) {
    OnTheStack busy(busy_);
    if (!UploadWithPasses(path))
        return false;
    // The service is back: what waited for it goes now.
    SendOutboxPictures();
    return true;
}

bool UploadFlow::UploadWithPasses(const std::wstring& path) {
    bool accepted = false;
    std::wstring errorText;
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
                accepted = HandleReply(*reply, key, path, *bytes, false, errorText);
        }
    }
    if (accepted) {
        files_.DeletePicture(path);
        return true;
    }
    // Kept before the box is shown: a program ended under the box must not lose the picture.
    const PictureFiles::Kept kept = files_.KeepForLater(path);
    if (kept != PictureFiles::Kept::Yes)
        files_.DeletePicture(path);
    if (!client_.Cancelled())
        prompts_.ShowWarning(UploadErrorCaptionString, errorText.empty() ? UploadFailedString : errorText);
    TellKept(FileNameOf(path), kept);
    return false;
}

UploadFlow::QuietResult UploadFlow::UploadQuietly(const std::wstring& path) {
    std::optional<std::string> bytes = files_.ReadPicture(path);
    if (!bytes)
        return QuietResult::Refused;
    const std::wstring key = KeyText(identity_.NextUploadKey());
    progress_.StartUploadAnimation();
    std::optional<std::wstring> reply = PostPass(key, FileNameOf(path), *bytes);
    progress_.StopUploadAnimation();
    if (!reply)
        return QuietResult::NoReply;
    std::wstring ignored;
    if (reply->empty() || !HandleReply(*reply, key, path, *bytes, true, ignored))
        return QuietResult::Refused;
    files_.DeletePicture(path);
    return QuietResult::Accepted;
}

std::optional<std::wstring> UploadFlow::PostPass(const std::wstring& key, const std::wstring& fileName,
                                                 const std::string& bytes) {
    const bool previous = progress_.SetUploadInProgress(true);
    std::optional<std::wstring> reply = client_.PostUpload(key, fileName, bytes);
    progress_.SetUploadInProgress(previous);
    return reply;
}

bool UploadFlow::HandleReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                             const std::string& bytes, bool quiet, std::wstring& errorText) {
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
    records_.UploadAccepted(upload);
    if (!quiet && !client_.Cancelled())
        prompts_.ShowUploadResult(upload.link);
    return true;
}

void UploadFlow::TellKept(const std::wstring& fileName, PictureFiles::Kept kept) {
    if (client_.Cancelled())
        return;
    if (kept == PictureFiles::Kept::Yes)
        prompts_.ShowNotice(OutboxKeptString + L"\n" + fileName);
    else if (kept == PictureFiles::Kept::Full)
        prompts_.ShowWarning(OutboxFullCaptionString, OutboxFullString);
}

void UploadFlow::SendOutbox() {
    if (busy_ > 0 || records_.ActionOnTheStack())
        return;
    OnTheStack busy(busy_);
    SendOutboxPictures();
}

void UploadFlow::SendOutboxPictures() {
    if (sendingOutbox_)
        return;
    sendingOutbox_ = true;
    for (const std::wstring& path : files_.WaitingPictures()) {
        // A picture the service refuses does not hold up the others; a service that does not answer ends the round.
        if (client_.Cancelled() || UploadQuietly(path) == QuietResult::NoReply)
            break;
    }
    sendingOutbox_ = false;
}
