#include "hotkeys/KeyPressTracker.h"

namespace {
constexpr std::uint32_t kKeyUp = 0x0101;    // WM_KEYUP
constexpr std::uint32_t kSysKeyUp = 0x0105; // WM_SYSKEYUP
} // namespace

KeyEventVerdict KeyPressTracker::OnEvent(std::int32_t hookCode, std::uint32_t message, std::uint32_t virtualKey,
                                         const KBDHK& snapshot, const HotKeySet& hotKeys, bool overlayShowing,
                                         bool capturing, std::uint32_t nowMs) {
    KeyEventVerdict verdict;
    if (hookCode != 0)
        return verdict;
    const std::size_t key = virtualKey & 0xFF;
    if (message == kKeyUp || message == kSysKeyUp) {
        verdict.withhold = withheld_[key];
        down_[key] = false;
        withheld_[key] = false;
        return verdict;
    }
    if (!IsHotKeyPress(hookCode, message))
        return verdict;
    const bool repeat = down_[key] && nowMs - lastPressMs_[key] < kRepeatWindowMs;
    down_[key] = true;
    lastPressMs_[key] = nowMs;
    if (repeat) {
        verdict.withhold = withheld_[key];
        return verdict;
    }
    const int action = hotKeys.Match(snapshot);
    if (capturing) {
        verdict.capture = true;
        verdict.withhold = action != kNoHotKeyAction;
    } else {
        verdict.action = action;
        verdict.withhold = action != kNoHotKeyAction && (action != CancelScreenShot || overlayShowing);
    }
    withheld_[key] = verdict.withhold;
    return verdict;
}
