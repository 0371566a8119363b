#include "hotkeys/KeyPressTracker.h"

namespace {
constexpr std::uint32_t kKeyUp = 0x0101;    // WM_KEYUP
constexpr std::uint32_t kSysKeyUp = 0x0105; // WM_SYSKEYUP
} // namespace

bool KeyPressTracker::ForgetKeysTheSystemReleased(std::size_t pressed, const KeyStateSource& system) {
    bool unseenLeft = false;
    for (std::size_t code = 1; code < down_.size(); ++code) {
        if (code == pressed || !(down_[code] || releasedUnseen_[code]))
            continue;
        if (!system.IsDown(static_cast<unsigned>(code))) {
            // Its release went where the hook was not (another desktop, a hook that was away).
            down_[code] = withheld_[code] = releasedUnseen_[code] = false;
        } else if (releasedUnseen_[code]) {
            unseenLeft = true;
        }
    }
    return unseenLeft;
}

KeyEventVerdict KeyPressTracker::OnEvent(std::int32_t hookCode, std::uint32_t message, std::uint32_t virtualKey,
                                         const KBDHK& snapshot, const HotKeySet& hotKeys, bool overlayShowing,
                                         bool capturing, std::uint32_t nowMs, const KeyStateSource* system) {
    KeyEventVerdict verdict;
    if (hookCode != 0)
        return verdict;
    const std::size_t key = virtualKey & 0xFF;
    if (message == kKeyUp || message == kSysKeyUp) {
        verdict.withhold = withheld_[key];
        releasedUnseen_[key] = withheld_[key];
        down_[key] = false;
        withheld_[key] = false;
        return verdict;
    }
    if (!IsHotKeyPress(hookCode, message))
        return verdict;
    releasedUnseen_[key] = false;
    const bool unseenLeft = system && ForgetKeysTheSystemReleased(key, *system);
    const bool repeat = down_[key] && nowMs - lastPressMs_[key] < kRepeatWindowMs;
    down_[key] = true;
    lastPressMs_[key] = nowMs;
    if (repeat) {
        verdict.withhold = withheld_[key];
        return verdict;
    }
    int action = kNoHotKeyAction;
    if (unseenLeft) {
        // The same keys without those released behind the system's back; the short separator allocates nothing.
        KBDHK held;
        held.CopyKeys(snapshot);
        for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
            if (releasedUnseen_[kNamedKeys[i].code & 0xFF])
                held.keys[i] = false;
        }
        action = hotKeys.Match(held);
    } else {
        action = hotKeys.Match(snapshot);
    }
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
