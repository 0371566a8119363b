// The keyboard as a test wants it: the given virtual-key codes are down, every other key is up. Portable; shared by
// the native and the Windows tests of the hotkeys.
#pragma once

#include <set>
#include <utility>

#include "hotkeys/Kbdhk.h"

struct HeldKeys : KeyStateSource {
    std::set<unsigned> down;
    explicit HeldKeys(std::set<unsigned> keys) : down(std::move(keys)) {}
    bool IsDown(unsigned code) const override { return down.count(code) != 0; }
};
