#pragma once
// The upload of a captured picture, from the hand-off to its results: up to 5 passes to the service, each with a fresh
// key; an accepted picture recorded and its link shown, one that was not left in the outbox for a later upload; and
// the pictures so kept sent again, one at a time, in the background. It goes down to the requests once per pass, and
// what comes back goes to its owner: the records to the history, the progress and what the user is told to the main
// window.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ResendBackoff.h"
#include "history/Outbox.h"
#include "history/UploadRecords.h"
#include "service/ServiceClient.h"

// The main window's side of a running upload.
class UploadProgress {
public:
    // Sets the flag that refuses new captures; returns its previous value, which is put back afterwards.
    virtual bool SetUploadInProgress(bool inProgress) = 0;
    // Around each pass: the tray icon animates.
    virtual void StartUploadAnimation() = 0;
    virtual void StopUploadAnimation() = 0;

protected:
    ~UploadProgress() = default;
};

// What the user is told of an upload.
class UploadPrompts {
public:
    // The accepted upload is recorded: its link is shown (the main window knows about instant shot).
    virtual void ShowUploadResult(const std::wstring& link) = 0;
    // A short notice in the tray's balloon.
    virtual void ShowNotice(const std::wstring& text) = 0;
    virtual void ShowWarning(const std::wstring& caption, const std::wstring& text) = 0;

protected:
    ~UploadPrompts() = default;
};

// How a picture sent again reaches the service: in the program on a thread of its own, so that neither the GUI
// thread, nor a capture, nor the end of the program ever waits for it.
class ResendChannel {
public:
    // One pass of the upload request with these bytes under the key. Its reply (none when every attempt failed)
    // comes back later, on this thread, through UploadFlow::ResendAnswered.
    virtual void SendPass(const std::wstring& userId, const std::wstring& key, const std::wstring& fileName,
                          const std::string& bytes) = 0;
    // UploadFlow::BackOffEnded is to be called after this long.
    virtual void CallAgainAfter(unsigned waitMs) = 0;

protected:
    ~ResendChannel() = default;
};

class UploadFlow {
public:
    UploadFlow(ServiceClient& client, RequestIdentity& identity, PictureFiles& files, UploadRecords& records,
               UploadProgress& progress, UploadPrompts& prompts, ResendChannel& resends);

    // Uploads the JPEG written into the outbox (up to 5 passes), records it, deletes it and shows its link, then
    // sends the waiting pictures again; or warns and leaves the picture for later. True when accepted.
    bool UploadPicture(const std::wstring& path);
    // Sends the waiting pictures again in the background, oldest first, quietly, one at a time: each accepted one is
    // recorded and deleted, each refused one set aside with a notice; one that gets no reply ends the round, and the
    // next waits a while (ResendBackoff). Nothing starts while a round runs or waits, while an upload is on the stack
    // or while a history action is (then it is tried again shortly).
    void SendOutbox();
    // The reply to the pass SendPass started, none when it got none.
    void ResendAnswered(const std::optional<std::wstring>& reply);
    // The wait CallAgainAfter asked for is over.
    void BackOffEnded();
    // An upload is on the stack (maybe under its warning box).
    bool Busy() const { return busy_ > 0; }
    // Captured pictures whose own passes run now: in the outbox already, but not yet waiting there.
    std::size_t PicturesInHand() const { return inHand_.size(); }

private:
    bool UploadWithPasses(const std::wstring& path);
    // One pass: the busy flag set around its attempts only, the reply handled with the flag clear again.
    std::optional<std::wstring> PostPass(const std::wstring& key, const std::wstring& fileName,
                                         const std::string& bytes);
    // True when the reply accepts the picture; `recorded` then tells whether its record is stored.
    bool HandleReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                     const std::string& bytes, bool quiet, std::wstring& errorText, bool& recorded);
    // After the upload warning: where the picture went.
    void TellKept(const std::wstring& fileName, PictureFiles::Kept kept, const std::wstring& keptAt);
    // The next waiting picture of this round goes, if there is one.
    void SendNext();
    void WaitBeforeTheNextRound(unsigned waitMs);

    ServiceClient& client_;
    RequestIdentity& identity_;
    PictureFiles& files_;
    UploadRecords& records_;
    UploadProgress& progress_;
    UploadPrompts& prompts_;
    ResendChannel& resends_;
    int busy_ = 0;

    // The picture sent again right now.
    struct Resend {
        std::wstring path;
        std::wstring key;
        std::string bytes;
    };
    std::optional<Resend> resend_;
    std::optional<std::optional<std::wstring>> heldReply_; // came while a history action was on the stack
    std::vector<std::wstring> inHand_;                     // captured pictures whose passes run now
    std::set<std::wstring> round_;                         // tried in this round
    std::set<std::wstring> settled_; // not sent again in this run: unreadable, or accepted without a stored record
    ResendBackoff backoff_;
    bool waiting_ = false; // for BackOffEnded
};
