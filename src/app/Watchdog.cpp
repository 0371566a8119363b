#include "app/Watchdog.h"

namespace {
constexpr int kHookAttempts = 5;

template <class Step> bool TryUpTo(int attempts, Step step) {
    for (int i = 0; i < attempts; ++i) {
        if (step())
            return true;
    }
    return false;
}
} // namespace

bool Watchdog::Tick(bool captureReady) {
    tickCounter = captureReady ? tickCounter + 1 : 1;
    if (healthCheckPeriod == 0 || tickCounter % healthCheckPeriod != 0)
        return false;
    tickCounter = 1;
    return true;
}

bool ReinstallHook(HookControl& hook) {
    return TryUpTo(kHookAttempts, [&] { return hook.Unhook(); }) && TryUpTo(kHookAttempts, [&] { return hook.Hook(); });
}
