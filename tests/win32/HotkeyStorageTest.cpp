// The hotkeys' registry storage against Wine's registry, and what the hotkey manager makes of stored texts. Each
// test runs in a process of its own, so the class-level state starts uninitialised every time.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStorage.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"
#include "support/HeldKeys.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
const std::wstring kHotKeysPath = L"SOFTWARE\\Glimmet\\HotKeys";

class HotkeyStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        SetRegistryErrorReaction([this] { ++registryErrors; });
    }
    void TearDown() override {
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    }
    static void Initialize() { HotKeyStorageBase::Initialize(HKEY_LOCAL_MACHINE, kKeyPath); }
    static void PutRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kHotKeysPath, RegistryKey::Mode::Create));
        ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    static void PutString(const std::wstring& name, const std::wstring& text) {
        PutRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static void PutDword(const std::wstring& name, DWORD value) { PutRaw(name, REG_DWORD, &value, sizeof value); }
    static bool SubkeyExists() {
        RegistryKey key;
        return key.Open(HKEY_LOCAL_MACHINE, kHotKeysPath, RegistryKey::Mode::Write);
    }

    int registryErrors = 0;
};

// The action the manager posts for one key event, or -1 when it posts none.
int ActionFor(HotKeyManager& manager, HWND sink, std::set<unsigned> held, unsigned key,
              std::uint32_t message = WM_KEYDOWN, std::int32_t code = HC_ACTION) {
    HookEventRecord record{};
    record.hookCode = code;
    record.message = message;
    HotKeyManager::OnKeyEvent(&manager, record, key, KBDHK(HeldKeys(std::move(held)), key));
    // Posted, never sent: the message waits in the queue once the call has returned.
    MSG posted;
    int action = -1;
    while (PeekMessageW(&posted, sink, HotKeyActionMessage, HotKeyActionMessage, PM_REMOVE)) {
        EXPECT_EQ(action, -1) << "more than one action for one key press";
        EXPECT_EQ(posted.lParam, 0);
        action = static_cast<int>(posted.wParam);
    }
    return action;
}

HWND MakeSink() {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}
} // namespace

TEST_F(HotkeyStorageTest, BeforeInitializeNothingIsReadOrWritten) {
    PutString(L"MakeScreenShotHotKey", L"F9");
    EXPECT_FALSE(HotKeyStorageBase::IsInitialized());
    EXPECT_EQ(HotKeyStorageBase::GetKeyPath(), L"");
    EXPECT_EQ(HotKeyStorageBase::GetRootKey(), nullptr);
    EXPECT_EQ(HotKeyStorage::GetMakeScreenShotHotKey(), L"");
    EXPECT_FALSE(HotKeyStorageBase::ReadCareLeftOrRightServiceKey());
    EXPECT_FALSE(HotKeyStorage::SetCancelScreenShotHotKey(L"F1"));
    EXPECT_FALSE(HotKeyStorageBase::WriteCareLeftOrRightServiceKey(false));
    EXPECT_EQ(HotKeyStorage::GetCancelScreenShotHotKey(), L"");
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HotkeyStorageTest, FreshInstallationGivesTheDefaultsAndLeavesTheRegistryAlone) {
    HWND sink = MakeSink();
    HotKeyManager manager(sink);
    EXPECT_EQ(HotKeyStorageBase::GetKeyPath(), kHotKeysPath);
    EXPECT_EQ(manager.HotKeys().Combination(MakeScreenShot).ToText(true), L"PrintScreen");
    EXPECT_EQ(manager.HotKeys().Combination(MakeActiveWindowScreenShot).ToText(true), L"RCtrl+PrintScreen");
    EXPECT_EQ(manager.HotKeys().Combination(CancelScreenShot).ToText(true), L"Esc");
    EXPECT_TRUE(manager.HotKeys().careLeftOrRight);
    EXPECT_FALSE(SubkeyExists());
    RegistryKey settings;
    EXPECT_FALSE(settings.Open(HKEY_LOCAL_MACHINE, kKeyPath, RegistryKey::Mode::Write));
    EXPECT_EQ(registryErrors, 0);
    DestroyWindow(sink);
}

TEST_F(HotkeyStorageTest, WritesCreateTheSubkeyAndReadBack) {
    Initialize();
    EXPECT_TRUE(HotKeyStorage::SetMakeScreenShotHotKey(L"LCtrl+F9"));
    EXPECT_TRUE(HotKeyStorage::SetMakeActiveWindowScreenShotHotKey(L"RAlt+A"));
    EXPECT_TRUE(HotKeyStorage::SetCancelScreenShotHotKey(L"Tab"));
    EXPECT_TRUE(HotKeyStorageBase::WriteCareLeftOrRightServiceKey(false));
    EXPECT_EQ(HotKeyStorage::GetMakeScreenShotHotKey(), L"LCtrl+F9");
    EXPECT_EQ(HotKeyStorage::GetMakeActiveWindowScreenShotHotKey(), L"RAlt+A");
    EXPECT_EQ(HotKeyStorage::GetCancelScreenShotHotKey(), L"Tab");
    EXPECT_FALSE(HotKeyStorageBase::ReadCareLeftOrRightServiceKey());
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kHotKeysPath, RegistryKey::Mode::Write));
    DWORD stored = 7;
    EXPECT_EQ(key.ReadDword(L"CareLeftOrRightServiceKey", stored), RegistryKey::Read::Ok);
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HotkeyStorageTest, ValueOfAForeignTypeIsARegistryErrorAndTheDefaultStands) {
    Initialize();
    PutDword(L"MakeScreenShotHotKey", 44);
    PutString(L"CareLeftOrRightServiceKey", L"0");
    EXPECT_EQ(HotKeyStorage::GetMakeScreenShotHotKey(), L"");
    EXPECT_EQ(registryErrors, 1);
    EXPECT_TRUE(HotKeyStorageBase::ReadCareLeftOrRightServiceKey());
    EXPECT_EQ(registryErrors, 2);
    // The other values are unaffected, and a missing one is no error.
    EXPECT_EQ(HotKeyStorage::GetCancelScreenShotHotKey(), L"");
    EXPECT_EQ(registryErrors, 2);
}

TEST_F(HotkeyStorageTest, StoredTextsDecideWhichKeyPressPostsWhichAction) {
    struct Case {
        const char* what;
        const wchar_t* stored[3]; // nullptr: not stored
        bool careLeftOrRight;
        std::set<unsigned> held;
        unsigned key;
        int action;
        std::uint32_t message = WM_KEYDOWN;
        std::int32_t code = HC_ACTION;
    } cases[] = {
        {"default region", {}, true, {}, VK_SNAPSHOT, 0},
        {"default window", {}, true, {VK_RCONTROL}, VK_SNAPSHOT, 1},
        {"left Ctrl is another key", {}, true, {VK_LCONTROL}, VK_SNAPSHOT, -1},
        {"left Ctrl when sides are alike", {}, false, {VK_LCONTROL}, VK_SNAPSHOT, 1},
        {"default cancel", {}, true, {}, VK_ESCAPE, 2},
        {"matching is exact", {}, true, {VK_LSHIFT}, VK_SNAPSHOT, -1},
        {"empty text is the default", {L"", L"", L""}, true, {}, VK_SNAPSHOT, 0},
        {"key release", {}, true, {}, VK_SNAPSHOT, -1, WM_KEYUP},
        {"hook code other than 0", {}, true, {}, VK_SNAPSHOT, -1, WM_KEYDOWN, 1},
        {"system key press", {L"F10"}, true, {}, VK_F10, 0, WM_SYSKEYDOWN},
        {"unknown token reads as no key", {L"printscreen"}, true, {}, VK_SNAPSHOT, -1},
        {"no key matches no unnamed key", {L"printscreen"}, true, {}, 0xFF, -1},
        {"lower-case letter never matches", {L"LCtrl+s"}, true, {VK_LCONTROL}, 'S', -1},
        {"trailing separator leaves the modifier", {L"LCtrl+"}, true, {}, VK_LCONTROL, 0},
        {"pair names are not read", {L"F1", L"Ctrl+F9"}, true, {}, VK_F9, 1},
        {"equal combinations: the first fires", {L"F9", L"F9", L"F9"}, true, {}, VK_F9, 0},
        {"key code above 127", {L"\u00B3"}, true, {}, 0xB3, 0},
        {"keypad digit is the top-row digit", {L"LCtrl+5"}, true, {VK_LCONTROL}, VK_NUMPAD5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        const wchar_t* names[] = {L"MakeScreenShotHotKey", L"MakeActiveWindowScreenShotHotKey",
                                  L"CancelScreenShotHotKey"};
        for (int i = 0; i < 3; ++i) {
            if (c.stored[i])
                PutString(names[i], c.stored[i]);
        }
        if (!c.careLeftOrRight)
            PutDword(L"CareLeftOrRightServiceKey", 0);
        HWND sink = MakeSink();
        HotKeyManager manager(sink);
        EXPECT_EQ(ActionFor(manager, sink, c.held, c.key, c.message, c.code), c.action);
        DestroyWindow(sink);
    }
    EXPECT_EQ(registryErrors, 0);
}
