#include "hotkeys/HotKeySet.h"

#include "base/Texts.h"

namespace {
struct ActionInfo {
    const wchar_t* valueName;
    const wchar_t* defaultText;
    const std::wstring* caption;
};
const ActionInfo kActions[kHotKeyActionCount] = {
    {L"MakeScreenShotHotKey", L"PrintScreen", &RegionShotActionString},
    {L"MakeActiveWindowScreenShotHotKey", L"RCtrl+PrintScreen", &ActiveWindowShotActionString},
    {L"CancelScreenShotHotKey", L"Esc", &CancelShotActionString},
    {L"PinFromClipboardHotKey", L"", &PinFromClipboardMenuString},
};

constexpr std::uint32_t kKeyDown = 0x0100;    // WM_KEYDOWN
constexpr std::uint32_t kSysKeyDown = 0x0104; // WM_SYSKEYDOWN

bool HasAnyKey(const KBDHK& combination) {
    if (combination.characterKey != kNoCharacterKey)
        return true;
    for (bool down : combination.keys) {
        if (down)
            return true;
    }
    return false;
}
} // namespace

const wchar_t* HotKeyValueName(int action) {
    return kActions[action].valueName;
}
const wchar_t* DefaultHotKeyText(int action) {
    return kActions[action].defaultText;
}
const std::wstring& HotKeyCaption(int action) {
    return *kActions[action].caption;
}

int HotKeyActionOfCaption(const std::wstring& caption) {
    for (int action = 0; action < kHotKeyActionCount; ++action) {
        if (caption == *kActions[action].caption)
            return action;
    }
    return kNoHotKeyAction;
}

bool IsHotKeyPress(std::int32_t hookCode, std::uint32_t message) {
    return hookCode == 0 && (message == kKeyDown || message == kSysKeyDown);
}

bool AreCombinationsDistinct(const KBDHK* combinations, int count, bool careLeftOrRight) {
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (i != j && combinations[i].Matches(combinations[j], careLeftOrRight))
                return false;
        }
    }
    return true;
}

bool HaveEveryCombinationAKey(const KBDHK* combinations, int count) {
    for (int i = 0; i < count; ++i) {
        // A key of no name and no character (code 255 of some laptops' Fn key, say) leaves the text empty, which the
        // next start would read back as the default.
        const bool optional = i < kHotKeyActionCount && kActions[i].defaultText[0] == L'\0';
        if (combinations[i].ToText(true).empty() && !(optional && !HasAnyKey(combinations[i])))
            return false;
    }
    return true;
}

void HotKeySet::Load(int action, const std::wstring& storedText) {
    Combination(action).FromText(storedText.empty() ? std::wstring(DefaultHotKeyText(action)) : storedText);
}

int HotKeySet::Match(const KBDHK& snapshot) const {
    // A stored text of unknown tokens reads as no key at all; it must not fire on every unnamed key.
    if (!HasAnyKey(snapshot))
        return kNoHotKeyAction;
    for (int action = 0; action < kHotKeyActionCount; ++action) {
        if (combinations_[static_cast<std::size_t>(action)].Matches(snapshot, careLeftOrRight))
            return action;
    }
    return kNoHotKeyAction;
}
