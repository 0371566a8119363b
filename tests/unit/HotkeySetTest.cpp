#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/Texts.h"
#include "hotkeys/HotKeySet.h"
#include "support/HeldKeys.h"

namespace {
KBDHK Read(const std::wstring& text) {
    KBDHK combination;
    combination.FromText(text);
    return combination;
}

HotKeySet Loaded(const std::wstring& region, const std::wstring& window, const std::wstring& cancel) {
    HotKeySet set;
    set.Load(MakeScreenShot, region);
    set.Load(MakeActiveWindowScreenShot, window);
    set.Load(CancelScreenShot, cancel);
    return set;
}
} // namespace

TEST(HotKeySet, EmptyStoredTextsGiveTheDefaults) {
    HotKeySet set = Loaded(L"", L"", L"");
    EXPECT_EQ(set.Combination(MakeScreenShot).ToText(true), L"PrintScreen");
    EXPECT_EQ(set.Combination(MakeActiveWindowScreenShot).ToText(true), L"RCtrl+PrintScreen");
    EXPECT_EQ(set.Combination(CancelScreenShot).ToText(true), L"Esc");
    EXPECT_STREQ(HotKeyValueName(MakeActiveWindowScreenShot), L"MakeActiveWindowScreenShotHotKey");
}

TEST(HotKeySet, FirstMatchInTableOrderWinsAndAKeylessSnapshotMatchesNothing) {
    struct Case {
        const wchar_t* stored[3];
        bool careLeftOrRight;
        std::set<unsigned> held;
        unsigned key;
        int action;
    } cases[] = {
        {{L"", L"", L""}, true, {vk::RControl}, vk::Snapshot, MakeActiveWindowScreenShot},
        {{L"", L"", L""}, false, {vk::LControl}, vk::Snapshot, MakeActiveWindowScreenShot},
        {{L"", L"", L""}, true, {vk::LControl}, vk::Snapshot, kNoHotKeyAction},
        {{L"F9", L"F9", L"F9"}, true, {}, vk::F1 + 8, MakeScreenShot},
        {{L"F1", L"Esc", L"Esc"}, true, {}, vk::Escape, MakeActiveWindowScreenShot},
        // A text of unknown tokens reads as no key at all; a key with neither name nor character is no key either.
        {{L"bogus", L"", L""}, true, {}, 0xFF, kNoHotKeyAction},
        {{L"bogus", L"", L""}, true, {}, 0x100, kNoHotKeyAction},
    };
    for (const Case& c : cases) {
        HotKeySet set = Loaded(c.stored[0], c.stored[1], c.stored[2]);
        set.careLeftOrRight = c.careLeftOrRight;
        EXPECT_EQ(set.Match(KBDHK(HeldKeys(c.held), c.key)), c.action) << c.key;
    }
}

TEST(HotKeySet, OnlyKeyPressesOfHookCodeZeroCount) {
    struct Case {
        std::int32_t code;
        std::uint32_t message;
        bool press;
    } cases[] = {
        {0, 0x100, true}, {0, 0x104, true}, {0, 0x101, false}, {0, 0x105, false}, {1, 0x100, false}, {-1, 0x100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHotKeyPress(c.code, c.message), c.press) << c.code << " " << c.message;
}

TEST(HotKeySet, CombinationsAreDistinctUnderTheLeftRightRule) {
    struct Case {
        const wchar_t* texts[3];
        bool careLeftOrRight;
        bool distinct;
    } cases[] = {
        {{L"LCtrl+PrintScreen", L"RCtrl+PrintScreen", L"Esc"}, true, true},
        {{L"LCtrl+PrintScreen", L"RCtrl+PrintScreen", L"Esc"}, false, false},
        {{L"PrintScreen", L"RCtrl+PrintScreen", L"Esc"}, false, true},
        {{L"Esc", L"RCtrl+PrintScreen", L"Esc"}, true, false},
        {{L"F1", L"F10", L"Up"}, true, true},
        {{L"PageUp", L"Up", L"LCtrl+5"}, true, true},
    };
    for (const Case& c : cases) {
        const KBDHK combinations[] = {Read(c.texts[0]), Read(c.texts[1]), Read(c.texts[2])};
        EXPECT_EQ(AreCombinationsDistinct(combinations, 3, c.careLeftOrRight), c.distinct)
            << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.careLeftOrRight;
    }
}

TEST(HotKeySet, ARowWithoutANamedOrCharacterKeyHasNoKey) {
    struct Case {
        KBDHK row;
        bool hasKey;
    } cases[] = {{Read(L"PrintScreen"), true}, {Read(L"LCtrl"), true}, {KBDHK('A'), true},
                 {KBDHK(0xFF), false},         {KBDHK(kNoKey), false}, {Read(L""), false}};
    for (const Case& c : cases) {
        const KBDHK rows[] = {Read(L"F1"), c.row};
        EXPECT_EQ(HaveEveryCombinationAKey(rows, 2), c.hasKey) << c.row.ToText(true);
    }
}

TEST(HotKeySet, RowCaptionsNameTheirActions) {
    EXPECT_EQ(HotKeyActionOfCaption(RegionShotActionString), MakeScreenShot);
    EXPECT_EQ(HotKeyActionOfCaption(ActiveWindowShotActionString), MakeActiveWindowScreenShot);
    EXPECT_EQ(HotKeyActionOfCaption(CancelShotActionString), CancelScreenShot);
    EXPECT_EQ(HotKeyActionOfCaption(L""), kNoHotKeyAction);
    EXPECT_EQ(HotKeyActionOfCaption(CancelButtonString + L" "), kNoHotKeyAction);
}

TEST(HotKeySet, PinFromTheClipboardHasNoKeyUntilOneIsChosen) {
    HotKeySet set = Loaded(L"", L"", L"");
    set.Load(PinFromClipboard, L"");
    EXPECT_EQ(set.Combination(PinFromClipboard).ToText(true), L"");
    EXPECT_STREQ(HotKeyValueName(PinFromClipboard), L"PinFromClipboardHotKey");
    EXPECT_EQ(HotKeyActionOfCaption(L"Закрепить из буфера обмена"), PinFromClipboard);
    for (unsigned key : {0x41u, vk::F1 + 7, vk::Escape, 0xFFu})
        EXPECT_EQ(set.Match(KBDHK(HeldKeys({}), key)), key == vk::Escape ? CancelScreenShot : kNoHotKeyAction) << key;
    set.Load(PinFromClipboard, L"LCtrl+F8");
    EXPECT_EQ(set.Match(KBDHK(HeldKeys({vk::LControl}), vk::F1 + 7)), PinFromClipboard);

    // The editor takes its row left empty, but not an empty row of an action with a default.
    KBDHK rows[] = {Read(L"PrintScreen"), Read(L"RCtrl+PrintScreen"), Read(L"Esc"), Read(L"")};
    EXPECT_TRUE(HaveEveryCombinationAKey(rows, 4));
    EXPECT_TRUE(AreCombinationsDistinct(rows, 4, true));
    rows[3] = Read(L"Esc");
    EXPECT_FALSE(AreCombinationsDistinct(rows, 4, true));
    rows[3] = Read(L"");
    rows[0] = Read(L"");
    EXPECT_FALSE(HaveEveryCombinationAKey(rows, 4));
}
