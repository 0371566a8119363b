// The hotkey editor and the manager's editing in this process: rows, selection, the left/right check box, the modal
// results, and what confirming or closing does to the live and the stored combinations. Steps inside the modal
// loop run from a thread timer, one per tick.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "TestDriver.h"
#include "base/Messages.h"
#include "base/Texts.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStorage.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"
#include "support/HeldKeys.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
const std::wstring kHotKeysPath = L"SOFTWARE\\Glimmet\\HotKeys";

KBDHK Combination(const std::wstring& text) {
    KBDHK combination;
    combination.FromText(text);
    return combination;
}

std::wstring TextOf(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    return text;
}

// Runs the queued steps one per timer tick, from inside whatever modal loop is running.
std::deque<std::function<void()>>& steps() {
    static std::deque<std::function<void()>> queued;
    return queued;
}
void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD) {
    if (steps().empty()) {
        KillTimer(nullptr, timer);
        return;
    }
    std::function<void()> step = std::move(steps().front());
    steps().pop_front();
    step();
}
void RunInsideModal(std::initializer_list<std::function<void()>> queued) {
    steps().assign(queued.begin(), queued.end());
    SetTimer(nullptr, 0, 20, &RunStep);
}

// A key press and its release as the hook delivers them, with these keys held. A captured press reaches the editor
// as a posted message, which is handed over before the test looks.
void Press(HotKeyManager& manager, std::set<unsigned> held, unsigned key) {
    HookEventRecord record{};
    for (std::uint32_t message : {WM_KEYDOWN, WM_KEYUP}) {
        record.message = message;
        HotKeyManager::OnKeyEvent(&manager, record, key, KBDHK(HeldKeys(held), key));
    }
    MSG posted;
    while (PeekMessageW(&posted, nullptr, THotKeyEditForm::kKeyCapturedMessage, THotKeyEditForm::kKeyCapturedMessage,
                        PM_REMOVE))
        DispatchMessageW(&posted);
}

std::wstring Stored(const std::wstring& name) {
    RegistryKey key;
    std::wstring value;
    if (!key.Open(HKEY_LOCAL_MACHINE, kHotKeysPath, RegistryKey::Mode::Write) ||
        key.ReadString(name, value) != RegistryKey::Read::Ok)
        return L"(missing)";
    return value;
}

class HotkeyEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        SetRegistryErrorReaction([this] { ++registryErrors; });
        sink = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }
    void TearDown() override {
        DestroyWindow(sink);
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    }
    // Actions posted to the stand-in main window since the last call.
    std::vector<WPARAM> PostedActions() {
        std::vector<WPARAM> actions;
        MSG posted;
        while (PeekMessageW(&posted, sink, HotKeyActionMessage, HotKeyActionMessage, PM_REMOVE))
            actions.push_back(posted.wParam);
        return actions;
    }

    HWND sink = nullptr;
    int registryErrors = 0;
};
} // namespace

TEST_F(HotkeyEditTest, RowsShowTheirCombinationAndOnlyTheSelectedRowCaptures) {
    THotKeyEditForm editor(nullptr);
    editor.AddHotKeyRow(L"a", Combination(L"PrintScreen"));
    editor.AddHotKeyRow(L"b", Combination(L"RCtrl+PrintScreen"));
    editor.AddHotKeyRow(L"c", Combination(L"Esc"));
    const auto& rows = editor.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0]->IsSelected());
    EXPECT_FALSE(rows[1]->IsSelected());
    EXPECT_EQ(TextOf(rows[1]->EditBox()), L"RCtrl+PrintScreen");
    EXPECT_EQ(TextOf(rows[1]->RadioBox()), L"b");

    // A click on another row's radio box moves the one selection there.
    SendMessageW(rows[2]->RadioBox(), BM_CLICK, 0, 0);
    EXPECT_FALSE(rows[0]->IsSelected());
    EXPECT_TRUE(rows[2]->IsSelected());
    EXPECT_EQ(editor.CaptureCombination(KBDHK(HeldKeys({VK_LCONTROL, VK_LSHIFT}), VK_TAB)), L"c");
    EXPECT_EQ(TextOf(rows[2]->EditBox()), L"LCtrl+LShift+Tab");
    EXPECT_EQ(rows[2]->GetFullText(), L"LCtrl+LShift+Tab");
    EXPECT_EQ(TextOf(rows[0]->EditBox()), L"PrintScreen");

    rows[2]->SetSelected(false);
    EXPECT_EQ(editor.CaptureCombination(KBDHK(HeldKeys({}), VK_F5)), L"");
    EXPECT_EQ(rows[2]->GetFullText(), L"LCtrl+LShift+Tab");

    // The client height follows the rows: the last row's bottom + the panel's top + 37.
    RECT client{};
    GetClientRect(editor.Handle(), &client);
    const UINT dpi = GetDpiForWindow(editor.Handle());
    EXPECT_NEAR(client.bottom, MulDiv(77 + 42 + 37, static_cast<int>(dpi), 96), 1);
    editor.ClearHotKeyRows();
    EXPECT_TRUE(editor.Rows().empty());
}

TEST_F(HotkeyEditTest, CheckBoxReRendersTheShownTextsAndKeepsTheFullTextsInSideNames) {
    THotKeyEditForm editor(nullptr);
    EXPECT_TRUE(editor.IsCareLeftOrRight()); // ticked initially
    editor.AddHotKeyRow(L"a", Combination(L"RCtrl+PrintScreen"));
    HotKeyItem& row = *editor.Rows()[0];

    SendMessageW(editor.CareLeftOrRightCheckBox(), BM_CLICK, 0, 0);
    EXPECT_FALSE(editor.IsCareLeftOrRight());
    EXPECT_EQ(TextOf(row.EditBox()), L"Ctrl+PrintScreen");
    EXPECT_EQ(row.GetFullText(), L"RCtrl+PrintScreen");
    editor.CaptureCombination(KBDHK(HeldKeys({VK_LMENU, VK_RSHIFT}), VK_F2));
    EXPECT_EQ(TextOf(row.EditBox()), L"Shift+Alt+F2");
    EXPECT_EQ(row.GetFullText(), L"RShift+LAlt+F2");

    editor.SetCareLeftOrRight(true);
    EXPECT_EQ(TextOf(row.EditBox()), L"RShift+LAlt+F2");
    EXPECT_EQ(row.GetFullText(), L"RShift+LAlt+F2");
}

TEST_F(HotkeyEditTest, EnteringAnEditBoxSelectsItsRowAndTheFocusGoesToTheRadioBox) {
    THotKeyEditForm editor(nullptr);
    editor.AddHotKeyRow(L"a", Combination(L"F1"));
    editor.AddHotKeyRow(L"b", Combination(L"F2"));
    ShowWindow(editor.Handle(), SW_SHOW);
    SetForegroundWindow(editor.Handle());
    const auto& rows = editor.Rows();
    SetFocus(rows[1]->EditBox());
    EXPECT_TRUE(rows[1]->IsSelected());
    EXPECT_FALSE(rows[0]->IsSelected());
    EXPECT_EQ(GetFocus(), rows[1]->RadioBox());
    ShowWindow(editor.Handle(), SW_HIDE);
}

TEST_F(HotkeyEditTest, ModalResultIsOneOnlyForTheApplyButton) {
    THotKeyEditForm editor(nullptr);
    editor.AddHotKeyRow(L"a", Combination(L"F1"));
    editor.AddHotKeyRow(L"b", Combination(L"F2"));
    RunInsideModal({[&] { SendMessageW(editor.ApplyButton(), BM_CLICK, 0, 0); }});
    EXPECT_EQ(editor.ShowModal(), THotKeyEditForm::kConfirmed);
    EXPECT_FALSE(IsWindowVisible(editor.Handle()));

    // Esc is a combination like any other key; only a close request ends the showing without confirming.
    RunInsideModal({[&] { SendMessageW(editor.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); },
                    [&] { EXPECT_TRUE(editor.IsShowing()); }, [&] { PostMessageW(editor.Handle(), WM_CLOSE, 0, 0); }});
    EXPECT_EQ(editor.ShowModal(), THotKeyEditForm::kClosed);

    // The program ending: the quit request is left for the main loop.
    RunInsideModal({[] { PostQuitMessage(3); }});
    EXPECT_EQ(editor.ShowModal(), 0);
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

TEST_F(HotkeyEditTest, ConfirmingStoresAllFourValuesAndTheNewCombinationWorksAtOnce) {
    HotKeyManager manager(sink);
    ASSERT_TRUE(manager.InitHandler());
    THotKeyEditForm& editor = manager.Editor();
    RunInsideModal({
        [&] {
            ASSERT_EQ(editor.Rows().size(), 4u);
            EXPECT_EQ(editor.Rows()[0]->GetCaption(), RegionShotActionString);
            EXPECT_EQ(editor.Rows()[1]->GetCaption(), ActiveWindowShotActionString);
            EXPECT_EQ(editor.Rows()[2]->GetCaption(), CancelShotActionString);
            EXPECT_EQ(editor.Rows()[3]->GetCaption(), PinFromClipboardMenuString);
            EXPECT_EQ(TextOf(editor.Rows()[3]->EditBox()), L"");
            Press(manager, {VK_RCONTROL}, VK_F9);
            Press(manager, {}, VK_SNAPSHOT); // capture mode: a key press is a combination, not an action
            Press(manager, {VK_RCONTROL}, VK_F9);
            // Captured combinations count at once, before confirmation.
            EXPECT_EQ(manager.HotKeys().Combination(MakeScreenShot).ToText(true), L"RCtrl+F9");
        },
        [&] { SendMessageW(editor.CareLeftOrRightCheckBox(), BM_CLICK, 0, 0); },
        [&] {
            EXPECT_EQ(TextOf(editor.Rows()[0]->EditBox()), L"Ctrl+F9");
            SendMessageW(editor.ApplyButton(), BM_CLICK, 0, 0);
        },
    });
    manager.EditHotKeys();
    EXPECT_TRUE(PostedActions().empty());
    EXPECT_TRUE(editor.Rows().empty());
    EXPECT_FALSE(manager.IsEditorOpen());

    EXPECT_EQ(Stored(L"MakeScreenShotHotKey"), L"RCtrl+F9"); // side names, whatever the editor showed
    EXPECT_EQ(Stored(L"MakeActiveWindowScreenShotHotKey"), L"RCtrl+PrintScreen");
    EXPECT_EQ(Stored(L"CancelScreenShotHotKey"), L"Esc");
    EXPECT_EQ(Stored(L"PinFromClipboardHotKey"), L"(missing)") << "left without a key, it is not stored";
    EXPECT_FALSE(HotKeyStorageBase::ReadCareLeftOrRightServiceKey());
    // Both the combination and the cleared distinction apply now, not after the next start.
    Press(manager, {VK_LCONTROL}, VK_F9);
    Press(manager, {VK_LCONTROL}, VK_SNAPSHOT);
    EXPECT_EQ(PostedActions(), (std::vector<WPARAM>{0, 1}));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HotkeyEditTest, ClosingWithoutApplyingRestoresTheStoredCombinationsAndStoresNothing) {
    HotKeyManager manager(sink);
    THotKeyEditForm& editor = manager.Editor();
    RunInsideModal({
        [&] {
            Press(manager, {}, VK_F9);
            EXPECT_EQ(manager.HotKeys().Combination(MakeScreenShot).ToText(true), L"F9");
            SendMessageW(editor.CareLeftOrRightCheckBox(), BM_CLICK, 0, 0);
        },
        [&] {
            // A second request while the editor shows only brings it to the front.
            manager.EditHotKeys();
            EXPECT_EQ(editor.Rows().size(), 4u);
            EXPECT_TRUE(editor.IsShowing());
        },
        [&] { PostMessageW(editor.Handle(), WM_CLOSE, 0, 0); },
    });
    manager.EditHotKeys();
    EXPECT_EQ(manager.HotKeys().Combination(MakeScreenShot).ToText(true), L"PrintScreen");
    EXPECT_TRUE(manager.HotKeys().careLeftOrRight);
    RegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, kHotKeysPath, RegistryKey::Mode::Write));

    // The next showing starts again from all the rows, the first selected, the check box as stored.
    RunInsideModal({[&] {
        ASSERT_EQ(editor.Rows().size(), 4u);
        EXPECT_TRUE(editor.Rows()[0]->IsSelected());
        EXPECT_FALSE(editor.Rows()[1]->IsSelected());
        EXPECT_TRUE(editor.IsCareLeftOrRight());
        EXPECT_EQ(TextOf(editor.Rows()[0]->EditBox()), L"PrintScreen");
        manager.CloseEditor();
    }});
    manager.EditHotKeys();
    EXPECT_FALSE(manager.IsEditorOpen());
    EXPECT_EQ(registryErrors, 0);
}
