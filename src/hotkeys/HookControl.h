#pragma once

// The keyboard hook as the watchdog sees it: removed and installed again on every health check.
struct HookControl {
    virtual ~HookControl() = default;
    virtual bool Unhook() = 0;
    virtual bool Hook() = 0;
};

// Removes the hook and installs it again, each step tried at most 5 times. False means the program must restart.
[[nodiscard]] bool ReinstallHook(HookControl& hook);
