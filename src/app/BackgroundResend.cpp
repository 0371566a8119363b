#include "app/BackgroundResend.h"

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
    std::wstring userId;
    std::wstring key;
    std::wstring fileName;
    std::string bytes;
    WinHttpTransport transport;
    ServiceClient client;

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
    auto reply =
        std::make_unique<std::optional<std::wstring>>(pass.client.PostUpload(pass.key, pass.fileName, pass.bytes));
    // A cancelled pass has no one left to tell; a window that is gone takes no message, and the reply is freed here.
    if (!pass.transport.Cancelled() &&
        PostMessageW(pass.window, ResendAnsweredMessage, 0, reinterpret_cast<LPARAM>(reply.get())))
        reply.release();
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
    pass->userId = userId;
    pass->key = key;
    pass->fileName = fileName;
    pass->bytes = bytes;
    auto* handOver = new std::shared_ptr<Pass>(pass);
    HANDLE thread = CreateThread(nullptr, 0, &RunPass, handOver, 0, nullptr);
    if (!thread) {
        delete handOver;
        // No thread: the pass counts as one without a reply, which the back-off deals with.
        PostMessageW(window_, ResendAnsweredMessage, 0,
                     reinterpret_cast<LPARAM>(new std::optional<std::wstring>(std::nullopt)));
        return;
    }
    CloseHandle(thread);
    running_ = std::move(pass);
}

void BackgroundResend::CallAgainAfter(unsigned waitMs) {
    SetTimer(window_, kTimerId, waitMs, nullptr);
}

std::optional<std::wstring> BackgroundResend::TakeReply(LPARAM lParam) {
    std::unique_ptr<std::optional<std::wstring>> reply(reinterpret_cast<std::optional<std::wstring>*>(lParam));
    return reply ? *reply : std::nullopt;
}
