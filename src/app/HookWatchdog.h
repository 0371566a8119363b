#pragma once
#include <windows.h>

#include "app/Watchdog.h"

class HotKeyManager;

// The main window's one-second timer: a hook the system dropped is replaced; when that fails, a fresh instance
// takes over, unless restarts did not help already: then the program stays without hotkeys and says so once.
class HookWatchdog {
public:
    static constexpr UINT_PTR kTimerId = 1;

    enum class Verdict { Fine, Restart, HotKeysGivenUp };

    // Starts the timer of `window`, which calls Tick.
    explicit HookWatchdog(HWND window);
    ~HookWatchdog();
    HookWatchdog(const HookWatchdog&) = delete;
    HookWatchdog& operator=(const HookWatchdog&) = delete;

    // One tick; `captureReady` is false when a region capture started within the last second. What the window has
    // to do about a hook that could not be installed again.
    Verdict Tick(bool captureReady, HotKeyManager* hotKeys);

private:
    HWND window_;
    Watchdog counter_; // tickCounter and healthCheckPeriod
};
