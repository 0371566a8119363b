#pragma once
// The configured hotkeys and how a key press is matched against them. Portable: the hook path's logic after
// the snapshot, tested and benchmarked natively. Nothing here allocates once the combinations are loaded.
#include <array>
#include <cstdint>
#include <string>

#include "hotkeys/Kbdhk.h"

// The hotkey actions, in table order; the value is the wParam of HotKeyActionMessage.
enum HotKeyAction : int {
    MakeScreenShot = 0,
    MakeActiveWindowScreenShot = 1,
    CancelScreenShot = 2,
    PinFromClipboard = 3, // none by default
};
constexpr int kHotKeyActionCount = 4;
constexpr int kNoHotKeyAction = -1;

// The registry value and the default combination of each action; an action whose default is empty text has no key
// until one is chosen.
const wchar_t* HotKeyValueName(int action);
const wchar_t* DefaultHotKeyText(int action);
// The editor row caption of each action; kNoHotKeyAction for any other text.
const std::wstring& HotKeyCaption(int action);
int HotKeyActionOfCaption(const std::wstring& caption);

// Only a real key press counts: hook code HC_ACTION and WM_KEYDOWN or WM_SYSKEYDOWN (auto-repeat included).
bool IsHotKeyPress(std::int32_t hookCode, std::uint32_t message);

// True when no two of the combinations match each other under the left/right rule.
bool AreCombinationsDistinct(const KBDHK* combinations, int count, bool careLeftOrRight);
// True when every combination holds a key it can be stored and matched by (its text is not empty), or is left empty
// for an action that has none by default. The combinations are in action order.
bool HaveEveryCombinationAKey(const KBDHK* combinations, int count);

class HotKeySet {
public:
    // Takes the action's combination from its stored text; an empty text means the default.
    void Load(int action, const std::wstring& storedText);
    // The first action, in table order, whose combination matches the snapshot; kNoHotKeyAction when none does.
    // A snapshot without any key (a key that has neither a name nor a character) matches nothing.
    int Match(const KBDHK& snapshot) const;

    KBDHK& Combination(int action) { return combinations_[static_cast<std::size_t>(action)]; }
    const KBDHK& Combination(int action) const { return combinations_[static_cast<std::size_t>(action)]; }
    const KBDHK* Combinations() const { return combinations_.data(); }

    bool careLeftOrRight = true;

private:
    std::array<KBDHK, kHotKeyActionCount> combinations_;
};
