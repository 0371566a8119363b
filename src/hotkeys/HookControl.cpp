#include "hotkeys/HookControl.h"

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

bool ReinstallHook(HookControl& hook) {
    return TryUpTo(kHookAttempts, [&] { return hook.Unhook(); }) && TryUpTo(kHookAttempts, [&] { return hook.Hook(); });
}
