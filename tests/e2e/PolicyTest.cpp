// The administrators' policies as the shipped program honours them: each set in the registry before a start, then
// its effect, and the greyed tray item that does nothing when chosen.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "E2eSupport.h"
#include "TestDriver.h"

namespace {
using namespace e2e;

constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr WORD kApplicationUpdateCommand = 110, kSupportCommand = 111, kAboutCommand = 113;
constexpr WORD kDestinationCommandBase = 210;

// A value under Software\Policies\Glimmet of the machine (its 64-bit view, where Group Policy writes) or the user.
void SetPolicy(HKEY root, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, L"SOFTWARE\\Policies\\Glimmet", 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}
void SetPolicy(HKEY root, const wchar_t* name, DWORD value) {
    SetPolicy(root, name, REG_DWORD, &value, sizeof value);
}
void SetPolicy(HKEY root, const wchar_t* name, const std::wstring& text) {
    SetPolicy(root, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The tray menu opened as a right click on the icon opens it.
HWND OpenTrayMenu(HWND window, DWORD pid) {
    if (!testdriver::MouseMove(600, 400) || !testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP))
        return nullptr;
    HWND menu = nullptr;
    testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
                if (w.className == L"#32768" && w.visible)
                    menu = w.hwnd;
            return menu != nullptr;
        },
        kTimeoutMs);
    return menu;
}

// Escape closes one open menu level at a time.
bool CloseMenus(DWORD pid) {
    auto menuOpen = [pid] {
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
            if (w.className == L"#32768" && w.visible)
                return true;
        return false;
    };
    return testdriver::WaitFor(
        [&] {
            if (!menuOpen())
                return true;
            (void)testdriver::KeyPress(VK_ESCAPE);
            return false;
        },
        kTimeoutMs);
}

class Policy : public Capture {
protected:
    void Exit() {
        ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
    }
    // A tray command that changes a stored value, then one that proves the first was handled before it.
    void PostThenCameraSound(WORD command) {
        constexpr WORD kCameraSoundCommand = 104;
        const std::optional<DWORD> sound = StoredDword(L"CameraSound");
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, command));
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kCameraSoundCommand));
        ASSERT_TRUE(testdriver::WaitFor([&] { return StoredDword(L"CameraSound") != sound; }, kTimeoutMs));
    }
};
} // namespace

TEST_F(Policy, DestinationSendsEveryShotThereAndItsGreyedItemsChangeNothing) {
    StoreDword(L"FileSaveLocation", 1);
    SetPolicy(HKEY_LOCAL_MACHINE, L"Destination", 3);
    SetPolicy(HKEY_CURRENT_USER, L"Destination", 2); // the machine's wins
    StartWithPattern();
    ASSERT_TRUE(testdriver::EmptyClipboardContents());
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 120, 250, 220, 310));
    EXPECT_TRUE(testdriver::WaitFor(
        [&] {
            std::optional<testdriver::Bitmap> bitmap = testdriver::ReadClipboardBitmap(200);
            return bitmap && bitmap->width == 100 && bitmap->height == 60;
        },
        kTimeoutMs));
    EXPECT_TRUE(SavedPictures(desktop).empty());
    // The internet item's command: the stored choice stays the user's own, untouched.
    PostThenCameraSound(kDestinationCommandBase + 0);
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(1));
    Exit();
}

TEST_F(Policy, DisableUploadSavesAStoredInternetDestinationOnTheDesktop) {
    StoreDword(L"FileSaveLocation", 0);
    SetPolicy(HKEY_CURRENT_USER, L"DisableUpload", 1);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 120, 250, 220, 310));
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(0)); // the user's choice, kept for later
    // The desktop may still be chosen; the greyed internet item's command changes nothing.
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kDestinationCommandBase + 1));
    PostThenCameraSound(kDestinationCommandBase + 0);
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(1));
    Exit();
}

TEST_F(Policy, ValuesOfAForeignTypeOrOutOfRangeAreIgnoredWithoutARegistryError) {
    StoreDword(L"FileSaveLocation", 1);
    SetPolicy(HKEY_LOCAL_MACHINE, L"Destination", 7);
    SetPolicy(HKEY_LOCAL_MACHINE, L"DisableUpload", std::wstring(L"1"));
    SetPolicy(HKEY_LOCAL_MACHINE, L"HistoryLimit", 0);
    SetPolicy(HKEY_LOCAL_MACHINE, L"ServiceUrl", 5);
    StartWithPattern();
    EXPECT_NE(testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", kTimeoutMs,
                                             program->Pid()),
              nullptr);
    EXPECT_EQ(testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к реестру", 0, program->Pid()), nullptr);
    // As without policies: the stored desktop, and the destination items change it.
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 120, 250, 220, 310));
    EXPECT_TRUE(StoredPicture(desktop));
    PostThenCameraSound(kDestinationCommandBase + 0);
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(0));
    Exit();
}

class PolicyUpdater : public Policy {
protected:
    void SetUp() override {
        Policy::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        log = std::wstring(temp) + L"glimmet-updater.log";
        DeleteFileW(log.c_str());
        // The stand-in updater appends its parameters here; the child processes inherit it.
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", log.c_str());
    }
    void TearDown() override {
        Policy::TearDown();
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", nullptr);
        DeleteFileW(log.c_str());
    }
    std::wstring log;
};

TEST_F(PolicyUpdater, DisableUpdateCheckStartsNoCheckAndTheGreyedUpdateItemDoesNothing) {
    SetPolicy(HKEY_LOCAL_MACHINE, L"DisableUpdateCheck", 1);
    StartWithPattern();
    // From no selection Up wraps to "Закрыть"; four more lead past "О программе", the FAQ and the support to the
    // update item, whose Enter would ask the updater to update.
    HWND menu = OpenTrayMenu(window, program->Pid());
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(testdriver::KeyPress(VK_UP));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    ASSERT_TRUE(CloseMenus(program->Pid()));
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kApplicationUpdateCommand));
    // The support command launches the updater after anything before it did: its line is the first.
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kSupportCommand));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !ReadAll(log).empty(); }, kTimeoutMs));
    Exit();
    EXPECT_EQ(ReadAll(log), "12 support\n");
}

TEST_F(Policy, ServiceUrlOfTheMachineWinsOverTheUsersAndTheProgramKeys) {
    StoreString(L"ServiceUrl", L"https://key.example.test");
    struct Case {
        const wchar_t* machine;
        const wchar_t* user;
        const wchar_t* shown;
    } cases[] = {
        {L"https://machine.example.test", L"https://user.example.test", L"https://machine.example.test"},
        {L"ftp://machine.example.test", L"https://user.example.test", L"https://user.example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.shown, c.shown + std::wcslen(c.shown)));
        SetPolicy(HKEY_LOCAL_MACHINE, L"ServiceUrl", std::wstring(c.machine));
        SetPolicy(HKEY_CURRENT_USER, L"ServiceUrl", std::wstring(c.user));
        StartWithPattern();
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kAboutCommand));
        HWND about = testdriver::FindTopLevelWindow(L"TAboutForm", L"О программе Glimmet", kTimeoutMs, program->Pid());
        ASSERT_NE(about, nullptr);
        bool linkShown = false;
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                for (HWND child = FindWindowExW(about, nullptr, nullptr, nullptr); child;
                     child = FindWindowExW(about, child, nullptr, nullptr))
                    linkShown = linkShown || (testdriver::ClassNameOf(child) == L"GlimmetLinkLabel" &&
                                              testdriver::CaptionOf(child) == c.shown);
                return linkShown;
            },
            kTimeoutMs));
        Exit();
    }
}

TEST_F(Policy, HistoryLimitDropsTheOldestRecordsWithTheirFiles) {
    const std::wstring pictures = SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet\\History";
    CreateDirectoryW((SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet").c_str(), nullptr);
    CreateDirectoryW(pictures.c_str(), nullptr);
    auto keyName = [](double uploadTime) {
        unsigned long long bits = 0;
        std::memcpy(&bits, &uploadTime, sizeof bits);
        return std::to_wstring(bits);
    };
    const int kRecords = 5;
    for (int i = 0; i < kRecords; ++i) {
        const double uploadTime = 46083.5 + i; // a day apart, the first oldest
        const std::wstring id = L"limit" + std::to_wstring(i);
        const std::wstring path = kKeyPath + L"\\History\\" + keyName(uploadTime);
        const std::wstring preview = pictures + L"\\" + id + L".jpg";
        auto text = [&](const wchar_t* name, const std::wstring& value) {
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        };
        text(L"ImageID", id);
        text(L"URL", L"http://127.0.0.1/file/" + id);
        text(L"Key", L"1000");
        text(L"PreviewPicturePath", preview);
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"UploadTime", REG_BINARY, &uploadTime, sizeof uploadTime);
        HANDLE file = CreateFileW(preview.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    SetPolicy(HKEY_LOCAL_MACHINE, L"HistoryLimit", 3);
    StartWithPattern();
    auto kept = [&](int i) {
        return GetFileAttributesW((pictures + L"\\limit" + std::to_wstring(i) + L".jpg").c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    };
    auto records = [&] {
        HKEY history = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history))
            return DWORD{0};
        DWORD subkeys = 0;
        RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(history);
        return subkeys;
    };
    EXPECT_TRUE(testdriver::WaitFor([&] { return records() == 3 && !kept(0) && !kept(1); }, kTimeoutMs))
        << records() << " records";
    for (int i = 2; i < kRecords; ++i)
        EXPECT_TRUE(kept(i)) << i;
    Exit();
}
