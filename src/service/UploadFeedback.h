#pragma once
#include <string>

// What the user sees of an upload while it runs and once it is accepted; the upload calls its owner, the main
// window, directly.
class UploadFeedback {
public:
    virtual ~UploadFeedback() = default;
    // Sets the flag that refuses new captures; returns its previous value, which is put back afterwards.
    virtual bool SetUploadInProgress(bool inProgress) = 0;
    virtual void StartUploadAnimation() = 0;
    virtual void StopUploadAnimation() = 0;
    // The accepted upload is recorded: its link is shown (the main window knows about instant shot).
    virtual void ShowUploadResult(const std::wstring& link) = 0;
    // A short notice in the tray's balloon.
    virtual void ShowNotice(const std::wstring& text) = 0;
};
