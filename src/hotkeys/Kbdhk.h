#pragma once
// A set of keys held together (KBDHK): a live keyboard snapshot, a configured hotkey or a combination being captured
// in the hotkey editor, with its text form such as "RCtrl+PrintScreen". Portable: no Win32 here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The keyboard as it is now. The hook shell answers with GetAsyncKeyState(vk) & 0x8000 (the key is down at this
// moment, not "was pressed since the last call"); tests answer from a set of keys.
struct KeyStateSource {
    virtual ~KeyStateSource() = default;
    virtual bool IsDown(unsigned vk) const = 0;
};

// Windows virtual-key codes of the named keys and of the keys with a fixed character.
namespace vk {
constexpr unsigned Cancel = 3, Back = 8, Tab = 9, Return = 13, Pause = 19, Capital = 20, Escape = 27, Space = 32;
constexpr unsigned Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr unsigned Snapshot = 44, Insert = 45, Delete = 46, LWin = 91, RWin = 92, Apps = 93;
constexpr unsigned Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111;
constexpr unsigned F1 = 112, F12 = 123, NumLock = 144, Scroll = 145;
constexpr unsigned LShift = 160, RShift = 161, LControl = 162, RControl = 163, LMenu = 164, RMenu = 165;
constexpr unsigned Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem2 = 191;
constexpr unsigned Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222;
} // namespace vk

struct NamedKey {
    const wchar_t* name;
    unsigned code;
};
constexpr std::size_t kNamedKeyCount = 41;
// Table order is text order; the first eight are the side-specific modifiers.
extern const std::array<NamedKey, kNamedKeyCount> kNamedKeys;

constexpr std::uint32_t kNoKey = 0xFFFFFFFFu; // "no key" as a virtual-key code
constexpr std::int8_t kNoCharacterKey = -1;   // 255 as a byte

// The character key of a virtual-key code that is not a named key: digits and letters as themselves, keypad digits
// as top-row digits, the keypad and punctuation keys as their characters, anything else its low 8 bits.
// kNoCharacterKey for low 8 bits 255 (kNoKey included) or 0.
std::int8_t CharOfKey(std::uint32_t virtualKey);

struct KBDHK {
    // Empty: no named key down; the character key is CharOfKey of the given code (none for kNoKey).
    explicit KBDHK(std::uint32_t virtualKey = kNoKey, std::wstring separator = L"+");
    // Live: the named keys as keyState reports them now, plus the event's own key whatever keyState says of it.
    KBDHK(const KeyStateSource& keyState, std::uint32_t virtualKey, std::wstring separator = L"+");

    // Names joined by the separator: modifiers (side names with leftOrRight, else "Ctrl", "Shift", "Alt", "Win"),
    // the other named keys in table order, then the character. Empty for no key.
    std::wstring ToText(bool leftOrRight) const;
    // Replaces keys and character by those of a text written with side names; unknown tokens are ignored.
    // The separator stays.
    void FromText(const std::wstring& text);
    // Exact comparison of keys and character; without leftOrRight a pair counts as down when either side is.
    bool Matches(const KBDHK& other, bool leftOrRight) const;
    // Takes the other's keys and character, not its separator.
    void CopyKeys(const KBDHK& other);
    // Keys and character in 64 bits (a bit per named key, then the character's byte), to post between threads
    // without allocating; FromPackedKeys gives them back with separator "+".
    std::uint64_t PackedKeys() const;
    static KBDHK FromPackedKeys(std::uint64_t packed);

    std::array<bool, kNamedKeyCount> keys{};
    std::int8_t characterKey = kNoCharacterKey;
    std::wstring separator;
};
