#include "hotkeys/HookAliveCheck.h"

namespace {
// The hook sees an event right after the system counts it as input; further apart, the hook has missed it.
constexpr std::int32_t kSlackMs = 500;

std::int32_t Later(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b);
}
} // namespace

bool HookSeemsDropped(std::uint32_t lastKeyboardInputMs, std::uint32_t lastHookEventMs, std::uint32_t hookedAtMs) {
    const std::uint32_t seen = Later(lastHookEventMs, hookedAtMs) > 0 ? lastHookEventMs : hookedAtMs;
    return Later(lastKeyboardInputMs, seen) > kSlackMs;
}
