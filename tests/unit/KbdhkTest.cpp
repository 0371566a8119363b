#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "hotkeys/Kbdhk.h"
#include "support/HeldKeys.h"

namespace {
KBDHK Read(const std::wstring& text) {
    KBDHK combination;
    combination.FromText(text);
    return combination;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

const std::wstring kAllNamedKeys = L"LCtrl+RCtrl+LShift+RShift+LAlt+RAlt+LWin+RWin+AppContextMenu+CapsLock+Tab+Esc+"
                                   L"Backspace+Enter+Space+PrintScreen+ScrollLock+PauseBreak+Home+End+PageUp+"
                                   L"PageDown+Delete+Insert+Up+Down+Left+Right+NumLock+F1+F2+F3+F4+F5+F6+F7+F8+F9+"
                                   L"F10+F11+F12";
} // namespace

TEST(Kbdhk, EveryNamedKeyHeldGivesAllNamesInTableOrder) {
    std::set<unsigned> codes;
    for (const NamedKey& key : kNamedKeys)
        codes.insert(key.code);
    ASSERT_EQ(codes.size(), kNamedKeyCount);
    const KBDHK all(HeldKeys(codes), kNoKey);
    EXPECT_EQ(all.ToText(true), kAllNamedKeys);
    EXPECT_EQ(all.ToText(false), L"Ctrl+Shift+Alt+Win" + kAllNamedKeys.substr(kAllNamedKeys.find(L"+AppContextMenu")));
}

TEST(Kbdhk, CharOfKeyFollowsTheKeyboardTable) {
    struct Case {
        std::uint32_t code;
        int character;
    } cases[] = {
        {'0', '0'},
        {'9', '9'},
        {'A', 'A'},
        {'Z', 'Z'},
        {96, '0'},
        {101, '5'},
        {105, '9'},
        {106, '*'},
        {107, '+'},
        {109, '-'},
        {189, '-'},
        {110, '.'},
        {190, '.'},
        {111, '/'},
        {191, '/'},
        {186, ';'},
        {187, '='},
        {188, ','},
        {192, '`'},
        {219, '['},
        {220, '\\'},
        {221, ']'},
        {222, '\''},
        {19, 19},     // Pause alone
        {173, -83},   // volume mute: low 8 bits as a signed code
        {0x141, 'A'}, // beyond 8 bits: the low 8 bits
        {kNoKey, kNoCharacterKey},
        {255, kNoCharacterKey},
        {0x1FF, kNoCharacterKey},
        {0, kNoCharacterKey},
        {0x100, kNoCharacterKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharOfKey(c.code), c.character) << "code " << c.code;
}

TEST(Kbdhk, EmptyCombinationHoldsOnlyTheGivenCharacter) {
    EXPECT_EQ(KBDHK().ToText(true), L"");
    EXPECT_EQ(KBDHK(kNoKey).characterKey, kNoCharacterKey);
    EXPECT_EQ(KBDHK('S').ToText(true), L"S");
    EXPECT_EQ(KBDHK().separator, L"+");
    EXPECT_EQ(KBDHK(kNoKey, L"").separator, L"");
}

TEST(Kbdhk, LiveSnapshotTakesNamedKeysFromTheKeyboardAndTheEventKey) {
    struct Case {
        std::set<unsigned> held;
        std::uint32_t eventKey;
        std::wstring text;
    } cases[] = {
        // The event's own key counts even while the asynchronous state does not show it yet.
        {{}, vk::LControl, L"LCtrl"},
        {{vk::LControl}, vk::Numpad0 + 5, L"LCtrl+5"},
        {{}, vk::Pause, std::wstring(1, wchar_t(19))},
        {{vk::LControl}, vk::Cancel, L"LCtrl+PauseBreak"},
        {{vk::LControl, vk::LShift, vk::F1 + 4}, 'S', L"LCtrl+LShift+F5+S"},
        {{vk::RControl}, vk::Snapshot, L"RCtrl+PrintScreen"},
        {{vk::LShift}, kNoKey, L"LShift"},
        // Only named keys come from the keyboard state: generic modifiers and held letters are not looked at.
        {{16, 17, 18, 'A'}, vk::Snapshot, L"PrintScreen"},
        {{vk::RMenu}, 17, L"RAlt+" + std::wstring(1, wchar_t(17))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KBDHK(HeldKeys(c.held), c.eventKey).ToText(true), c.text) << Narrow(c.text);
}

TEST(Kbdhk, TextWithoutLeftOrRightUsesPairNames) {
    struct Case {
        std::wstring sideNames, pairNames;
    } cases[] = {
        {L"RCtrl+PrintScreen", L"Ctrl+PrintScreen"},
        {L"LCtrl+RCtrl+LShift+F5+S", L"Ctrl+Shift+F5+S"},
        {L"RShift+LAlt+RWin", L"Shift+Alt+Win"},
        {L"LWin+RWin+Esc", L"Win+Esc"},
        {L"PrintScreen", L"PrintScreen"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        const KBDHK combination = Read(c.sideNames);
        EXPECT_EQ(combination.ToText(true), c.sideNames);
        EXPECT_EQ(combination.ToText(false), c.pairNames);
    }
}

TEST(Kbdhk, FromTextReadsTextsWrittenByToText) {
    const std::wstring texts[] = {
        L"",
        L"PrintScreen",
        L"RCtrl+PrintScreen",
        L"Esc",
        L"F10",
        L"PageUp",
        L"LCtrl+LShift+F5+S",
        L"LAlt+5",
        L"+",
        L"LCtrl++",
        L"LCtrl+RAlt+" + std::wstring(1, wchar_t(0xAD)),
        L"RShift+" + std::wstring(1, wchar_t(19)),
        kAllNamedKeys + L"+Z",
    };
    for (const std::wstring& text : texts)
        EXPECT_EQ(Read(text).ToText(true), text) << Narrow(text);
}

TEST(Kbdhk, FromTextIgnoresWhatIsNotAKeyName) {
    struct Case {
        std::wstring text, read;
    } cases[] = {
        {L"Ctrl+Shift+Alt+Win+PrintScreen", L"PrintScreen"}, // pair names are for display only
        {L"lctrl+printscreen", L""},                         // names are case-sensitive
        {L"LCtrl+Foo+X", L"LCtrl+X"},
        {L"A+LCtrl", L"LCtrl"}, // a character only counts last
        {L"LCtrl+AB", L"LCtrl"},
        {L"LCtrl+", L"LCtrl"},
        {L"+LCtrl", L"LCtrl"},
        {L"LCtrl++S", L"LCtrl+S"},
        {L"PrintScreen+LCtrl+PrintScreen", L"LCtrl+PrintScreen"},
        {L"LCtrl+s", L"LCtrl+s"}, // taken unchanged, though no snapshot ever gives it
        {L" PrintScreen", L""},
        {L"LCtrl+\u0416", L"LCtrl"}, // more than an 8-bit character key holds
        {L"LCtrl+\u00FF", L"LCtrl"}, // 255 would read as "no character"
        {std::wstring(L"LCtrl+\0", 7), L"LCtrl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text).ToText(true), c.read) << Narrow(c.text);
}

TEST(Kbdhk, FromTextReplacesKeysAndKeepsTheSeparator) {
    KBDHK combination(kNoKey, L", ");
    combination.FromText(L"LShift, F1, A");
    EXPECT_EQ(combination.ToText(true), L"LShift, F1, A");
    combination.FromText(L"PrintScreen");
    EXPECT_EQ(combination.ToText(true), L"PrintScreen");
    EXPECT_EQ(combination.separator, L", ");
    combination.FromText(L"LCtrl+PrintScreen"); // not this combination's separator: one unknown token
    EXPECT_EQ(combination.ToText(true), L"");

    KBDHK joined(kNoKey, L"");
    joined.FromText(L"PrintScreen");
    EXPECT_EQ(joined.ToText(true), L"PrintScreen");
    joined.FromText(L"S");
    EXPECT_EQ(joined.ToText(true), L"S");
}

TEST(Kbdhk, MatchesIsExactWithOrWithoutSides) {
    struct Case {
        std::wstring a, b;
        bool withSides, withoutSides;
    } cases[] = {
        {L"RCtrl+PrintScreen", L"RCtrl+PrintScreen", true, true},
        {L"RCtrl+PrintScreen", L"LCtrl+PrintScreen", false, true},
        {L"LCtrl+RCtrl+PrintScreen", L"LCtrl+PrintScreen", false, true},
        {L"LShift+RAlt+LWin+A", L"RShift+LAlt+RWin+A", false, true},
        {L"PrintScreen", L"LShift+PrintScreen", false, false},
        {L"LCtrl+PrintScreen", L"LCtrl+LShift+PrintScreen", false, false},
        {L"F1", L"F10", false, false},
        {L"Up", L"PageUp", false, false},
        {L"LCtrl+S", L"LCtrl+s", false, false},
        {L"LCtrl+S", L"LCtrl", false, false},
        {L"LCtrl+S", L"LCtrl+D", false, false},
        {L"", L"", true, true},
    };
    for (const Case& c : cases) {
        const KBDHK a = Read(c.a), b = Read(c.b);
        EXPECT_EQ(a.Matches(b, true), c.withSides) << Narrow(c.a) << " / " << Narrow(c.b);
        EXPECT_EQ(a.Matches(b, false), c.withoutSides) << Narrow(c.a) << " / " << Narrow(c.b);
        EXPECT_EQ(b.Matches(a, true), c.withSides) << Narrow(c.b) << " / " << Narrow(c.a);
    }
}

TEST(Kbdhk, KeypadDigitMatchesTheTopRowDigit) {
    const KBDHK stored = Read(L"LCtrl+5");
    const KBDHK keypad(HeldKeys({vk::LControl}), vk::Numpad0 + 5);
    const KBDHK topRow(HeldKeys({vk::LControl}), '5');
    EXPECT_TRUE(keypad.Matches(stored, true));
    EXPECT_TRUE(topRow.Matches(stored, true));
    EXPECT_FALSE(KBDHK(HeldKeys({vk::LControl}), vk::Numpad0 + 6).Matches(stored, false));
}

TEST(Kbdhk, MatchesIgnoresTheSeparator) {
    KBDHK spaced(kNoKey, L" - ");
    spaced.FromText(L"RCtrl - PrintScreen");
    EXPECT_TRUE(spaced.Matches(Read(L"RCtrl+PrintScreen"), true));
}

// Whatever key the user captures in the editor, its stored text must give back the same hotkey at the next start.
TEST(Kbdhk, EveryCapturedKeyReadsBackFromItsStoredText) {
    for (std::uint32_t code = 0; code < 256; ++code) {
        const KBDHK captured(HeldKeys({vk::LControl, vk::RShift}), code);
        const KBDHK stored = Read(captured.ToText(true));
        EXPECT_TRUE(stored.Matches(captured, true)) << "code " << code << ": " << Narrow(captured.ToText(true));
    }
}

TEST(Kbdhk, CopyKeysLeavesTheSeparator) {
    KBDHK target(kNoKey, L", ");
    target.FromText(L"F1, A");
    KBDHK source = Read(L"RCtrl+PrintScreen+Q");
    target.CopyKeys(source);
    EXPECT_EQ(target.separator, L", ");
    EXPECT_EQ(target.ToText(true), L"RCtrl, PrintScreen, Q");

    target.CopyKeys(KBDHK());
    EXPECT_EQ(target.ToText(true), L"");
}

TEST(Kbdhk, PackedKeysGiveBackEveryKeyAndTheCharacter) {
    const wchar_t* texts[] = {L"",
                              L"PrintScreen",
                              L"RCtrl+PrintScreen",
                              L"LCtrl+RCtrl+LShift+RShift+LAlt+RAlt+LWin+RWin+Z",
                              L"NumLock+Scroll+F12",
                              L"\u00B3",
                              L"LAlt+9"};
    for (const wchar_t* text : texts) {
        KBDHK original;
        original.FromText(text);
        const KBDHK back = KBDHK::FromPackedKeys(original.PackedKeys());
        EXPECT_EQ(back.ToText(true), original.ToText(true));
        EXPECT_EQ(back.keys, original.keys);
        EXPECT_EQ(back.characterKey, original.characterKey);
        EXPECT_EQ(back.separator, L"+");
    }
}
