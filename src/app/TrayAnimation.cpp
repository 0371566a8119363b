#include "app/TrayAnimation.h"

#include "platform/Resources.h"
#include "ResourceIds.h"

namespace {
constexpr UINT kIntervalMs = 100;

HICON LoadTrayIconImage(int id) {
    return LoadIconResource(id, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
}
} // namespace

TrayAnimation::TrayAnimation(HWND window, TrayIcon& icon)
    : window_(window), icon_(icon), still_(LoadTrayIconImage(IDI_GLIMMET)), busy_(LoadTrayIconImage(IDI_GLIMMET_BUSY)) {
}

TrayAnimation::~TrayAnimation() {
    KillTimer(window_, kTimerId);
}

void TrayAnimation::Start() {
    if (running_++ > 0)
        return;
    busyFrameShown_ = true;
    icon_.SetIcon(busy_.get());
    SetTimer(window_, kTimerId, kIntervalMs, nullptr);
}

void TrayAnimation::Stop() {
    if (running_ == 0 || --running_ > 0)
        return;
    KillTimer(window_, kTimerId);
    busyFrameShown_ = false;
    icon_.SetIcon(still_.get());
}

void TrayAnimation::OnTimer() {
    if (running_ == 0)
        return;
    busyFrameShown_ = !busyFrameShown_;
    icon_.SetIcon(busyFrameShown_ ? busy_.get() : still_.get());
}
