#pragma once
// What one keyboard event means for the hotkeys: which action it starts, whether the editor captures it and whether
// the rest of the hook chain may see it. Portable, allocation-free; runs inside every hook call.
#include <array>
#include <bitset>
#include <cstdint>

#include "hotkeys/HotKeySet.h"

struct KeyEventVerdict {
    int action = kNoHotKeyAction; // the action to post to the main window
    bool capture = false;         // the editor shows and takes the snapshot as a combination
    bool withhold = false;        // the rest of the hook chain (the system's snipping overlay too) never sees it
};

// Remembers which keys are down as the hook saw them, so that auto-repeat does not count as a press, and which of
// them were withheld, so that their repeats and their release are withheld too.
class KeyPressTracker {
public:
    // A key marked down whose last press came longer ago than this is pressed anew: its release was never seen
    // (the hook was away meanwhile). The system's repeat delay is at most 1 s and its repeat interval far less.
    static constexpr std::uint32_t kRepeatWindowMs = 1500;

    // One event of the hook. A press of a key that is already down does nothing; a fresh press that matches a
    // hotkey posts its action (or, while the editor captures, goes to the editor) and is withheld, except the cancel
    // key, which is withheld only while the overlay or the editor shows. Keys that match nothing always go on.
    //
    // With `system` (the keyboard as the system reports it), a lost release never disables a hotkey: before a fresh
    // press is matched, every key believed down that the system reports up is taken as released, and a key whose
    // release this tracker withheld no longer counts as held in the snapshot, whatever the system says of it (the
    // system never saw that release, and may have taken the key for down from elsewhere meanwhile).
    KeyEventVerdict OnEvent(std::int32_t hookCode, std::uint32_t message, std::uint32_t virtualKey,
                            const KBDHK& snapshot, const HotKeySet& hotKeys, bool overlayShowing, bool capturing,
                            std::uint32_t nowMs, const KeyStateSource* system = nullptr);
    // The press just decided goes on down the chain after all (the program does nothing with it now): so do its
    // repeats and its release.
    void PassOn(std::uint32_t virtualKey) { withheld_[virtualKey & 0xFF] = false; }

private:
    // Drops what the system says is no longer so; true when a key released behind the system's back remains.
    bool ForgetKeysTheSystemReleased(std::size_t pressed, const KeyStateSource& system);

    std::bitset<256> down_;
    std::bitset<256> withheld_;
    std::bitset<256> releasedUnseen_; // their release was withheld, and no press came since
    std::array<std::uint32_t, 256> lastPressMs_{};
};
