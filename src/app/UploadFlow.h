#pragma once
// The upload of a captured picture, from the hand-off to its results: up to 5 passes to the service, each with a fresh
// key; an accepted picture recorded and its link shown, one that was not kept for a later upload; and the pictures
// kept so sent again once the service is back. It goes down to the requests once per pass, and what comes back goes
// to its owner: the records to the history, the progress and what the user is told to the main window.
#include <string>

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

class UploadFlow {
public:
    UploadFlow(ServiceClient& client, RequestIdentity& identity, PictureFiles& files, UploadRecords& records,
               UploadProgress& progress, UploadPrompts& prompts);

    // Uploads the saved JPEG (up to 5 passes), records it and shows its link, then sends the waiting pictures again;
    // or warns and keeps the picture for later (deleted when it cannot be kept). True when accepted.
    bool UploadPicture(const std::wstring& path);
    // Sends the waiting pictures again, oldest first, quietly; each accepted one is recorded and deleted. Stops at the
    // first that gets no reply. Nothing happens while another upload or a history action is on the stack.
    void SendOutbox();
    // A picture kept for later, sent again in one pass without any window or box; deleted once accepted.
    enum class QuietResult { Accepted, Refused, NoReply };
    QuietResult UploadQuietly(const std::wstring& path);
    // An upload is on the stack (maybe under its warning box).
    bool Busy() const { return busy_ > 0; }

private:
    bool UploadWithPasses(const std::wstring& path);
    // One pass: the busy flag set around its attempts only, the reply handled with the flag clear again.
    std::optional<std::wstring> PostPass(const std::wstring& key, const std::wstring& fileName,
                                         const std::string& bytes);
    bool HandleReply(const std::wstring& reply, const std::wstring& key, const std::wstring& path,
                     const std::string& bytes, bool quiet, std::wstring& errorText);
    // After the upload warning: where the picture went.
    void TellKept(const std::wstring& fileName, PictureFiles::Kept kept);
    void SendOutboxPictures();

    ServiceClient& client_;
    RequestIdentity& identity_;
    PictureFiles& files_;
    UploadRecords& records_;
    UploadProgress& progress_;
    UploadPrompts& prompts_;
    int busy_ = 0;
    bool sendingOutbox_ = false;
};
