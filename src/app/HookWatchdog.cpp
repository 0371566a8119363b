#include "app/HookWatchdog.h"

#include "hotkeys/HotKeyManager.h"

namespace {
constexpr UINT kIntervalMs = 1000;
}

HookWatchdog::HookWatchdog(HWND window) : window_(window) {
    SetTimer(window_, kTimerId, kIntervalMs, nullptr);
}

HookWatchdog::~HookWatchdog() {
    KillTimer(window_, kTimerId);
}

HookWatchdog::Verdict HookWatchdog::Tick(bool captureReady, HotKeyManager* hotKeys) {
    if (!counter_.Tick(captureReady) || !hotKeys || hotKeys->GaveUp() || ReinstallHook(*hotKeys))
        return Verdict::Fine;
    return hotKeys->MayRestartForHook() ? Verdict::Restart : Verdict::HotKeysGivenUp;
}
