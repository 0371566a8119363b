// The tray menu built by the real main window, its dependent items and the settings each command stores.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/Main.h"
#include "app/TrayMenu.h"
#include "base/Texts.h"
#include "platform/Clipboard.h"
#include "settings/RegistryError.h"
#include "settings/SettingsStorage.h"
#include "support/TrayMenuCases.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";

// The state of a command in the built menu, searched through every submenu; nothing when the item is absent.
struct ItemState {
    bool present = false, checked = false, enabled = false, radio = false;
};

ItemState StateOf(HMENU menu, UINT id) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
        if (item.hSubMenu) {
            ItemState inner = StateOf(item.hSubMenu, id);
            if (inner.present)
                return inner;
        } else if (item.wID == id && !(item.fType & MFT_SEPARATOR)) {
            return ItemState{true, (item.fState & MFS_CHECKED) != 0, !(item.fState & MFS_DISABLED),
                             (item.fType & MFT_RADIOCHECK) != 0};
        }
    }
    return {};
}

int CheckedQualityItems(HMENU menu) {
    int checked = 0;
    for (int percent = 5; percent <= 100; percent += 5)
        checked += StateOf(menu, QualityCommandBase + percent).checked;
    return checked;
}

class TrayMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        SetRegistryErrorReaction([] { ADD_FAILURE() << "registry error"; });
    }
    void TearDown() override {
        form.reset();
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    }
    void StartWith(std::initializer_list<std::pair<const wchar_t*, DWORD>> stored) {
        for (auto [name, value] : stored)
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name, REG_DWORD, &value, sizeof value);
        form = std::make_unique<TMainForm>();
        ASSERT_NE(form->Handle(), nullptr);
    }
    UniqueMenu Menu() const { return form->BuildTrayMenu(); }

    std::unique_ptr<TMainForm> form;
};
} // namespace

TEST_F(TrayMenuTest, EveryDestinationShowsItsDependentItems) {
    StartWith({{L"FileSaveLocation", 1}, {L"FileSaveExtension", 1}});
    // The destinations one after another: the format mark a step leaves depends on the one before.
    struct Step {
        int destination;
        int marked; // the format item carrying the mark
        bool quality, compression;
    } steps[] = {
        {1, 1, false, true},  // the stored PNG stays
        {0, 0, true, false},  // upload forces JPEG
        {1, 0, true, false},  // back on the desktop JPEG stays, all enabled
        {3, 2, false, false}, // the clipboard forces BMP
    };
    for (const Step& step : steps) {
        const DestinationCase& c = DestinationCaseOf(step.destination);
        SCOPED_TRACE(testing::Message() << "destination " << c.destination);
        form->OnCommand(static_cast<WORD>(DestinationCommandBase + c.destination));
        UniqueMenu menu = Menu();
        EXPECT_TRUE(StateOf(menu.get(), DestinationCommandBase + c.destination).checked);
        EXPECT_EQ(StateOf(menu.get(), FormatCommandBase + 0).enabled, c.jpeg);
        EXPECT_EQ(StateOf(menu.get(), FormatCommandBase + 1).enabled, c.png);
        EXPECT_EQ(StateOf(menu.get(), FormatCommandBase + 2).enabled, c.bmp);
        EXPECT_TRUE(StateOf(menu.get(), FormatCommandBase + step.marked).checked);
        EXPECT_TRUE(StateOf(menu.get(), FormatCommandBase + step.marked).radio);
        EXPECT_EQ(StateOf(menu.get(), OpenFileCommand).present, c.openFile);
        EXPECT_EQ(StateOf(menu.get(), OpenSaveFolderCommand).present, c.saveFolder);
        EXPECT_EQ(StateOf(menu.get(), QualityCommandBase + 95).present, step.quality);
        EXPECT_EQ(StateOf(menu.get(), CompressionCommandBase + 7).present, step.compression);
        EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), c.destination);
        EXPECT_EQ(SettingsStorage::GetFileSaveExtension(), step.marked);
    }
}

TEST_F(TrayMenuTest, StoredUserFolderDestinationShowsTheFolderItem) {
    StartWith({{L"FileSaveLocation", 2}});
    UniqueMenu menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), DestinationCommandBase + 2).checked);
    EXPECT_TRUE(StateOf(menu.get(), OpenSaveFolderCommand).present);
    EXPECT_TRUE(StateOf(menu.get(), OpenFileCommand).present);
}

TEST_F(TrayMenuTest, UnchosenQualityAndLevelShowAndStoreTheDefaults) {
    StartWith({{L"FileSaveLocation", 1}});
    UniqueMenu menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), QualityCommandBase + 95).checked);
    EXPECT_EQ(CheckedQualityItems(menu.get()), 1);
    EXPECT_EQ(SettingsStorage::GetJPEGQuality(), 95);
    EXPECT_EQ(SettingsStorage::GetPNGCompression(), 7);

    form->OnCommand(QualityCommandBase + 55);
    menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), QualityCommandBase + 55).checked);
    EXPECT_EQ(CheckedQualityItems(menu.get()), 1);
    EXPECT_EQ(SettingsStorage::GetJPEGQuality(), 55);

    form->OnCommand(FormatCommandBase + 1);
    form->OnCommand(CompressionCommandBase + 0);
    menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), CompressionCommandBase + 0).checked);
    EXPECT_FALSE(StateOf(menu.get(), CompressionCommandBase + 7).checked);
    EXPECT_EQ(SettingsStorage::GetPNGCompression(), 0);
}

TEST_F(TrayMenuTest, CheckItemsStoreTheirMarkAndInstantShotDisablesTheAdjustableRegion) {
    StartWith({});
    UniqueMenu menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), CameraSoundCommand).checked);
    EXPECT_TRUE(StateOf(menu.get(), ResizeNeededCommand).checked);
    EXPECT_FALSE(StateOf(menu.get(), ClientAreaCommand).checked);

    form->OnCommand(CameraSoundCommand);
    form->OnCommand(ClientAreaCommand);
    form->OnCommand(InstantShotCommand);
    menu = Menu();
    EXPECT_FALSE(SettingsStorage::GetCameraSound());
    EXPECT_FALSE(SettingsStorage::GetNeedActiveWindowBoarder()); // the item shows the opposite of the value
    EXPECT_TRUE(SettingsStorage::GetInstantShot());
    EXPECT_FALSE(StateOf(menu.get(), ResizeNeededCommand).enabled);
    EXPECT_TRUE(StateOf(menu.get(), ResizeNeededCommand).checked);

    form->OnCommand(InstantShotCommand);
    menu = Menu();
    EXPECT_TRUE(StateOf(menu.get(), ResizeNeededCommand).enabled);
    EXPECT_TRUE(StateOf(menu.get(), ResizeNeededCommand).checked);
}

TEST(TrayMenuOutbox, ItsItemShowsWhilePicturesWaitAndCountsThem) {
    TrayMenu trayMenu;
    TrayMenuModel model;
    for (std::size_t count : {0u, 3u}) {
        model.outboxCount = count;
        UniqueMenu menu = trayMenu.Build(model);
        ASSERT_EQ(StateOf(menu.get(), OpenOutboxCommand).present, count > 0);
        if (count == 0)
            continue;
        wchar_t caption[64] = {};
        GetMenuStringW(menu.get(), OpenOutboxCommand, caption, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(caption), L"Неотправленные снимки (3)");
        EXPECT_TRUE(StateOf(menu.get(), OpenOutboxCommand).enabled);
    }
}

TEST_F(TrayMenuTest, DelayItemsMarkTheStoredDelayAndStoreTheChosenOne) {
    for (const DelayCase& c : kDelayCases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        form.reset();
        StartWith({{L"CaptureDelay", static_cast<DWORD>(c.stored)}});
        UniqueMenu menu = Menu();
        EXPECT_TRUE(StateOf(menu.get(), DelayedShotCommand).present);
        EXPECT_TRUE(StateOf(menu.get(), CaptureDelayCommandBase + c.seconds).checked);
        EXPECT_TRUE(StateOf(menu.get(), CaptureDelayCommandBase + c.seconds).radio);
    }
    UniqueMenu menu;
    for (int seconds : {10, 5, 3}) {
        form->OnCommand(static_cast<WORD>(CaptureDelayCommandBase + seconds));
        menu = Menu();
        for (int other : {3, 5, 10})
            EXPECT_EQ(StateOf(menu.get(), CaptureDelayCommandBase + other).checked, other == seconds) << other;
        EXPECT_EQ(SettingsStorage::GetCaptureDelay(), seconds);
    }
}

// The recognition's languages: unset marks "Русский и английский" and stores nothing until the user chooses; a stored
// number the program does not know marks the default too.
TEST_F(TrayMenuTest, RecognitionLanguageItemsMarkTheStoredOneAndStoreOnlyAChoice) {
    StartWith({});
    UniqueMenu menu = Menu();
    const int languages[] = {0, 1, 2};
    const wchar_t* const captions[] = {L"Русский и английский", L"Русский", L"English"};
    for (int language : languages) {
        const ItemState state = StateOf(menu.get(), RecognitionLanguageCommandBase + language);
        EXPECT_TRUE(state.present && state.radio) << language;
        EXPECT_EQ(state.checked, language == 0) << language;
        wchar_t caption[64] = {};
        GetMenuStringW(menu.get(), RecognitionLanguageCommandBase + language, caption, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(caption), captions[language]);
    }
    EXPECT_EQ(SettingsStorage::GetRecognitionLanguage(), -1) << "nothing stored before a choice";
    for (int language : {2, 1, 0}) {
        form->OnCommand(static_cast<WORD>(RecognitionLanguageCommandBase + language));
        menu = Menu();
        for (int other : languages)
            EXPECT_EQ(StateOf(menu.get(), RecognitionLanguageCommandBase + other).checked, other == language) << other;
        EXPECT_EQ(SettingsStorage::GetRecognitionLanguage(), language);
    }
    form.reset();
    StartWith({{L"RecognitionLanguage", 9}});
    EXPECT_TRUE(StateOf(Menu().get(), RecognitionLanguageCommandBase).checked);
}

// A policy's choice shows checked and greyed; the others stay as the stored choices make them.
TEST_F(TrayMenuTest, PolicySetChoicesShowCheckedAndGreyed) {
    const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Glimmet";
    struct Case {
        const wchar_t* policy;
        DWORD value;
        int checkedDestination;
        bool destinationsEnabled, internetEnabled, updateEnabled;
    } cases[] = {
        {L"Destination", 3, 3, false, false, true},
        {L"Destination", 0, 0, false, false, true},
        {L"DisableUpload", 1, 1, true, false, true}, // the stored internet destination saves to the desktop
        {L"DisableUpdateCheck", 1, 0, true, true, false},
        {L"Destination", 4, 0, true, true, true},   // out of range: as not set
        {L"DisableUpload", 0, 0, true, true, true}, // 0: as not set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.policy)) << " " << c.value);
        form.reset();
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, KEY_WOW64_64KEY, 0);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, c.policy, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.value), sizeof c.value);
        RegCloseKey(key);
        StartWith({{L"FileSaveLocation", 0}});
        UniqueMenu menu = Menu();
        for (int d = 0; d < 4; ++d) {
            const ItemState item = StateOf(menu.get(), DestinationCommandBase + d);
            EXPECT_EQ(item.checked, d == c.checkedDestination) << d;
            EXPECT_EQ(item.enabled, d == 0 ? c.internetEnabled : c.destinationsEnabled) << d;
        }
        EXPECT_EQ(StateOf(menu.get(), ApplicationUpdateCommand).enabled, c.updateEnabled);
        // The greyed items' commands change nothing; the stored choice stays the user's.
        form->OnCommand(DestinationCommandBase + 1);
        form->OnCommand(DestinationCommandBase + 0);
        EXPECT_TRUE(StateOf(Menu().get(), DestinationCommandBase + c.checkedDestination).checked);
        EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), c.destinationsEnabled && !c.internetEnabled ? 1 : 0);
    }
    form.reset();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, KEY_WOW64_64KEY, 0);
}

TEST_F(TrayMenuTest, PinFromTheClipboardFollowsTheHistoryItemAndIsGreyedWithoutAPicture) {
    StartWith({});
    const std::uint8_t dib[40 + 4] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    for (bool picture : {false, true}) {
        ASSERT_TRUE(picture ? PlaceOnClipboard(CF_DIB, dib, sizeof dib) : PlaceOnClipboard(CF_UNICODETEXT, L"", 2));
        UniqueMenu menu = Menu();
        int history = -1;
        for (int i = 0; i < GetMenuItemCount(menu.get()); ++i)
            if (GetMenuItemID(menu.get(), i) == OpenHistoryCommand)
                history = i;
        ASSERT_GE(history, 0);
        EXPECT_EQ(GetMenuItemID(menu.get(), history + 1), static_cast<UINT>(PinFromClipboardCommand));
        wchar_t caption[64] = {};
        GetMenuStringW(menu.get(), PinFromClipboardCommand, caption, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(caption), L"Закрепить из буфера обмена");
        EXPECT_EQ(StateOf(menu.get(), PinFromClipboardCommand).enabled, picture) << picture;
    }
}
