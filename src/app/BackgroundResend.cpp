#include "app/BackgroundResend.h"

#include <atomic>

#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Functions.h"
#include "service/WinHttpTransport.h"

// What one pass needs, shared by the main window and the pass's thread: whichever lets go last frees it.
struct BackgroundResend::Pass : private RequestIdentity, private RequestPrompts {
    Pass(HWND target, const std::wstring& serviceUrl)
        : window(target), transport(ProductNameString + L"/" + GetFileVersionString()),
          client(serviceUrl, transport, static_cast<RequestIdentity&>(*this), static_cast<RequestPrompts&>(*this)) {}

    HWND window;
    WPARAM number = 0;
    std::wstring userId;
    std::wstring key;
    std::wstring fileName;
    std::string bytes;
    WinHttpTransport transport;
    ServiceClient client;
    // Written by the pass's thread before `ended` is set; read by the main window only after.
    std::optional<std::wstring> reply;
    std::atomic<bool> ended{false};

private:
    // The user id was read on the main thread; the key comes with the pass.
    std::wstring UserId() override { return userId; }
    std::uint32_t NextUploadKey() override { return 0; }
    // An upload's pass tells the user nothing itself.
    void ShowWarning(const std::wstring&, const std::wstring&) override {}
    void OpenWebAddress(const std::wstring&) override {}
};

namespace {
DWORD WINAPI RunPass(void* parameter) {
    std::unique_ptr<std::shared_ptr<BackgroundResend::Pass>> owner(
        static_cast<std::shared_ptr<BackgroundResend::Pass>*>(parameter));
    BackgroundResend::Pass& pass = **owner;
    pass.reply = pass.client.PostUpload(pass.key, pass.fileName, pass.bytes);
    pass.ended.store(true, std::memory_order_release);
    // A cancelled pass has no one left to tell.
    if (!pass.transport.Cancelled())
        PostMessageW(pass.window, ResendAnsweredMessage, pass.number, 0);
    return 0;
}
} // namespace

BackgroundResend::BackgroundResend(HWND window, std::wstring serviceUrl)
    : window_(window), serviceUrl_(std::move(serviceUrl)) {}

BackgroundResend::~BackgroundResend() {
    KillTimer(window_, kTimerId);
    if (running_)
        running_->transport.CancelAll();
}

void BackgroundResend::SendPass(const std::wstring& userId, const std::wstring& key, const std::wstring& fileName,
                                const std::string& bytes) {
    auto pass = std::make_shared<Pass>(window_, serviceUrl_);
    pass->number = ++passes_;
    pass->userId = userId;
    pass->key = key;
    pass->fileName = fileName;
    pass->bytes = bytes;
    auto* handOver = new std::shared_ptr<Pass>(pass);
    HANDLE thread = CreateThread(nullptr, 0, &RunPass, handOver, 0, nullptr);
    if (!thread) {
        delete handOver;
        // No thread: the pass counts as one without a reply, which the back-off deals with.
        pass->ended.store(true, std::memory_order_release);
        PostMessageW(window_, ResendAnsweredMessage, pass->number, 0);
    } else {
        CloseHandle(thread);
    }
    running_ = std::move(pass);
}

void BackgroundResend::CallAgainAfter(unsigned waitMs) {
    SetTimer(window_, kTimerId, waitMs, nullptr);
}

std::optional<std::optional<std::wstring>> BackgroundResend::TakeReply(WPARAM passNumber) {
    if (!running_ || running_->number != passNumber || !running_->ended.load(std::memory_order_acquire))
        return std::nullopt;
    std::optional<std::wstring> reply = std::move(running_->reply);
    running_.reset();
    return reply;
}
