#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/UploadFlow.h"

// The outbox's passes on threads of their own, each with its own connection to the service: the main window hears of a
// reply through ResendAnsweredMessage (wParam the pass's number) and takes it from here; the back-off is a timer.
// Nothing here waits for a pass: the program's end cancels the one in flight, which then ends on its own.
class BackgroundResend : public ResendChannel {
public:
    static constexpr UINT_PTR kTimerId = 4;

    BackgroundResend(HWND window, std::wstring serviceUrl);
    ~BackgroundResend();
    BackgroundResend(const BackgroundResend&) = delete;
    BackgroundResend& operator=(const BackgroundResend&) = delete;

    void SendPass(const std::wstring& userId, const std::wstring& key, const std::wstring& fileName,
                  const std::string& bytes) override;
    void CallAgainAfter(unsigned waitMs) override;
    // The reply of the pass ResendAnsweredMessage names, once it has come; nothing for any other number (a message
    // another program posted), or for a pass that has not ended.
    std::optional<std::optional<std::wstring>> TakeReply(WPARAM passNumber);

    struct Pass;

private:
    HWND window_;
    std::wstring serviceUrl_;
    std::shared_ptr<Pass> running_; // the latest pass; its thread holds it too
    WPARAM passes_ = 0;
};
