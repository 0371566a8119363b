#include "hotkeys/Kbdhk.h"

#include <utility>

const std::array<NamedKey, kNamedKeyCount> kNamedKeys = {{
    {L"LCtrl", vk::LControl},
    {L"RCtrl", vk::RControl},
    {L"LShift", vk::LShift},
    {L"RShift", vk::RShift},
    {L"LAlt", vk::LMenu},
    {L"RAlt", vk::RMenu},
    {L"LWin", vk::LWin},
    {L"RWin", vk::RWin},
    {L"AppContextMenu", vk::Apps},
    {L"CapsLock", vk::Capital},
    {L"Tab", vk::Tab},
    {L"Esc", vk::Escape},
    {L"Backspace", vk::Back},
    {L"Enter", vk::Return},
    {L"Space", vk::Space},
    {L"PrintScreen", vk::Snapshot},
    {L"ScrollLock", vk::Scroll},
    // The Pause key sends Cancel (3) while Ctrl is held; alone it sends Pause (19), which is not a named key.
    {L"PauseBreak", vk::Cancel},
    {L"Home", vk::Home},
    {L"End", vk::End},
    {L"PageUp", vk::Prior},
    {L"PageDown", vk::Next},
    {L"Delete", vk::Delete},
    {L"Insert", vk::Insert},
    {L"Up", vk::Up},
    {L"Down", vk::Down},
    {L"Left", vk::Left},
    {L"Right", vk::Right},
    {L"NumLock", vk::NumLock},
    {L"F1", vk::F1},
    {L"F2", vk::F1 + 1},
    {L"F3", vk::F1 + 2},
    {L"F4", vk::F1 + 3},
    {L"F5", vk::F1 + 4},
    {L"F6", vk::F1 + 5},
    {L"F7", vk::F1 + 6},
    {L"F8", vk::F1 + 7},
    {L"F9", vk::F1 + 8},
    {L"F10", vk::F1 + 9},
    {L"F11", vk::F1 + 10},
    {L"F12", vk::F12},
}};

namespace {
constexpr std::size_t kModifierCount = 8;
// Shown instead of the side names when left and right are not told apart; pair i covers keys 2i and 2i+1.
constexpr const wchar_t* kPairNames[] = {L"Ctrl", L"Shift", L"Alt", L"Win"};

int NamedKeyIndex(std::uint32_t code) {
    for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
        if (kNamedKeys[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

std::int8_t AsCharacterKey(unsigned byte) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte));
}

// Character keys are 8-bit codes written into texts as the UTF-16 unit of the same value, so every character key,
// those of keys 128 and up included, reads back unchanged whatever the system's code pages are.
wchar_t CharacterOf(std::int8_t characterKey) {
    return static_cast<wchar_t>(static_cast<std::uint8_t>(characterKey));
}

void AppendName(std::wstring& text, const wchar_t* name, const std::wstring& separator) {
    if (!text.empty())
        text += separator;
    text += name;
}
} // namespace

std::int8_t CharOfKey(std::uint32_t virtualKey) {
    if (virtualKey >= vk::Numpad0 && virtualKey <= vk::Numpad0 + 9)
        return AsCharacterKey('0' + (virtualKey - vk::Numpad0));
    switch (virtualKey) {
    case vk::Multiply:
        return '*';
    case vk::Add:
        return '+';
    case vk::Subtract:
    case vk::OemMinus:
        return '-';
    case vk::Decimal:
    case vk::OemPeriod:
        return '.';
    case vk::Divide:
    case vk::Oem2:
        return '/';
    case vk::Oem1:
        return ';';
    case vk::OemPlus:
        return '=';
    case vk::OemComma:
        return ',';
    case vk::Oem3:
        return '`';
    case vk::Oem4:
        return '[';
    case vk::Oem5:
        return '\\';
    case vk::Oem6:
        return ']';
    case vk::Oem7:
        return '\'';
    default:
        break;
    }
    // Digits and letters are their own codes. A low byte of 0 would put a NUL into the text, which the registry
    // cuts off, so it is no character key, like 255.
    const unsigned low = virtualKey & 0xFFu;
    return low == 0 ? kNoCharacterKey : AsCharacterKey(low);
}

KBDHK::KBDHK(std::uint32_t virtualKey, std::wstring separator)
    : characterKey(CharOfKey(virtualKey)), separator(std::move(separator)) {}

KBDHK::KBDHK(const KeyStateSource& keyState, std::uint32_t virtualKey, std::wstring separator)
    : separator(std::move(separator)) {
    for (std::size_t i = 0; i < kNamedKeyCount; ++i)
        keys[i] = keyState.IsDown(kNamedKeys[i].code);
    // The asynchronous state may not show the event's own key yet (a press being delivered): take it from the event.
    const int index = NamedKeyIndex(virtualKey);
    if (index >= 0)
        keys[static_cast<std::size_t>(index)] = true;
    else
        characterKey = CharOfKey(virtualKey);
}

std::wstring KBDHK::ToText(bool leftOrRight) const {
    std::wstring text;
    for (std::size_t i = 0; i < kModifierCount; ++i) {
        if (leftOrRight && keys[i])
            AppendName(text, kNamedKeys[i].name, separator);
        else if (!leftOrRight && i % 2 == 0 && (keys[i] || keys[i + 1]))
            AppendName(text, kPairNames[i / 2], separator);
    }
    for (std::size_t i = kModifierCount; i < kNamedKeyCount; ++i) {
        if (keys[i])
            AppendName(text, kNamedKeys[i].name, separator);
    }
    if (characterKey != kNoCharacterKey) {
        const wchar_t character[] = {CharacterOf(characterKey), L'\0'};
        AppendName(text, character, separator);
    }
    return text;
}

void KBDHK::FromText(const std::wstring& text) {
    keys.fill(false);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = separator.empty() ? std::wstring::npos : text.find(separator, start);
        const std::wstring token = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
            if (token == kNamedKeys[i].name)
                keys[i] = true;
        }
        if (end == std::wstring::npos)
            break;
        start = end + separator.size();
    }

    // The character is the one character after the last separator, or the whole text when it is one character.
    // Looking at the text's end rather than at the last token also reads back a character that is the separator
    // itself: "LCtrl++" is LCtrl with '+', which splitting alone would lose, leaving a hotkey of LCtrl only.
    characterKey = kNoCharacterKey;
    const std::size_t size = text.size();
    const bool afterSeparator = !separator.empty() && size > separator.size() &&
                                text.compare(size - 1 - separator.size(), separator.size(), separator) == 0;
    if (size == 1 || afterSeparator) {
        const wchar_t last = text.back();
        // Only what an 8-bit character key can hold; 0 and 255 are never character keys.
        if (last > 0 && last < 0xFF)
            characterKey = AsCharacterKey(static_cast<unsigned>(last));
    }
}

bool KBDHK::Matches(const KBDHK& other, bool leftOrRight) const {
    for (std::size_t i = 0; i < kModifierCount; i += 2) {
        if (leftOrRight) {
            if (keys[i] != other.keys[i] || keys[i + 1] != other.keys[i + 1])
                return false;
        } else if ((keys[i] || keys[i + 1]) != (other.keys[i] || other.keys[i + 1])) {
            return false;
        }
    }
    for (std::size_t i = kModifierCount; i < kNamedKeyCount; ++i) {
        if (keys[i] != other.keys[i])
            return false;
    }
    return characterKey == other.characterKey;
}

void KBDHK::CopyKeys(const KBDHK& other) {
    keys = other.keys;
    characterKey = other.characterKey;
}

std::uint64_t KBDHK::PackedKeys() const {
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < kNamedKeyCount; ++i) {
        if (keys[i])
            packed |= std::uint64_t{1} << i;
    }
    return packed | std::uint64_t{static_cast<std::uint8_t>(characterKey)} << kNamedKeyCount;
}

KBDHK KBDHK::FromPackedKeys(std::uint64_t packed) {
    KBDHK result;
    for (std::size_t i = 0; i < kNamedKeyCount; ++i)
        result.keys[i] = (packed >> i & 1) != 0;
    result.characterKey = static_cast<std::int8_t>(static_cast<std::uint8_t>(packed >> kNamedKeyCount & 0xFF));
    return result;
}
