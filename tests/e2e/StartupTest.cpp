// The shipped program's start, single instance, exit and first-start registry state, driven from outside.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <optional>

#include "E2eSupport.h"
#include "TestDriver.h"

namespace {
const std::wstring kMainClass = L"TMainForm";
const std::wstring kMainCaption = L"Glimmet: программа для создания снимков экрана";
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
constexpr UINT kShowTrayMenuMessage = WM_USER + 10;
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr DWORD kStartTimeoutMs = 15000;

std::optional<std::wstring> StoredString(const std::wstring& name) {
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<DWORD> StoredDword(const std::wstring& name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void StoreRaw(const std::wstring& name, DWORD type, const void* data, DWORD size,
              const std::wstring& keyPath = kKeyPath) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

std::wstring DataFolder() {
    wchar_t appData[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE);
    return std::wstring(appData) + L"\\Glimmet";
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
}

bool IsUpperHex(const std::wstring& text) {
    return text.find_first_not_of(L"0123456789ABCDEF") == std::wstring::npos;
}

class Startup : public e2e::ProductTest {
protected:
    // The main window of a started program; it exists once the stored settings have been read.
    static HWND MainWindowOf(const testdriver::ChildProcess& process) {
        return testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kStartTimeoutMs, process.Pid());
    }
    // Asks the program to end the way another process would, and expects a clean exit.
    void RequestExit(testdriver::ChildProcess& process, HWND mainWindow) {
        ASSERT_TRUE(testdriver::Post(mainWindow, kExitRequestMessage));
        EXPECT_EQ(process.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
    }
    // The tray menu, once open, is a "#32768" window of the program's process.
    std::optional<testdriver::WindowInfo> OpenMenu(DWORD pid, DWORD timeoutMs) {
        std::optional<testdriver::WindowInfo> menu;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& window : testdriver::ListTopLevelWindows(pid)) {
                    if (window.className == L"#32768" && window.visible) {
                        menu = window;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return menu;
    }
};
} // namespace

TEST_F(Startup, FirstStartStoresIdentityAndDefaultsAndASecondStartKeepsTheId) {
    testdriver::ChildProcess& first = StartGlimmet();
    HWND window = MainWindowOf(first);
    ASSERT_NE(window, nullptr);
    // The window exists a moment before the settings are read and written.
    ASSERT_TRUE(testdriver::WaitFor([] { return StoredDword(L"PNGCompression").has_value(); }, kStartTimeoutMs));

    std::optional<std::wstring> id = StoredString(L"UserID");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 16u);
    EXPECT_TRUE(IsUpperHex(*id));
    EXPECT_EQ(StoredString(L"UserString"),
              L"ver=" GLIMMET_FILE_VERSION L"&UserID=" + *id + L"&affid=00000000&affsid=00000000");
    // No quality or level chosen yet: the program takes 95 and 7 and stores them; upload means JPEG.
    EXPECT_EQ(StoredDword(L"JPEGQuality"), std::optional<DWORD>(95));
    EXPECT_EQ(StoredDword(L"PNGCompression"), std::optional<DWORD>(7));
    EXPECT_EQ(StoredDword(L"FileSaveExtension"), std::optional<DWORD>(0));
    RequestExit(first, window);

    testdriver::ChildProcess& second = StartGlimmet();
    window = MainWindowOf(second);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(StoredString(L"UserID"), id);
    RequestExit(second, window);
}

TEST_F(Startup, SecondStartExitsAtOnceAndTheFirstPopsItsTrayMenuAtTheWorkAreaCorner) {
    testdriver::ChildProcess& first = StartGlimmet();
    HWND window = MainWindowOf(first);
    ASSERT_NE(window, nullptr);

    testdriver::ChildProcess& second = StartGlimmet();
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
    EXPECT_TRUE(testdriver::ListTopLevelWindows(second.Pid()).empty());

    std::optional<testdriver::WindowInfo> menu = OpenMenu(first.Pid(), 5000);
    ASSERT_TRUE(menu);
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    ASSERT_EQ(workArea.top, 0);
    EXPECT_EQ(menu->rect.right, workArea.right);
    EXPECT_EQ(menu->rect.bottom, workArea.bottom);

    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    EXPECT_TRUE(testdriver::WaitWindowGone(menu->hwnd, 5000));
    EXPECT_TRUE(first.IsRunning());
    RequestExit(first, window);
}

TEST_F(Startup, TwoStartsAtOnceLeaveExactlyOneRunning) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        testdriver::ChildProcess& a = StartGlimmet();
        testdriver::ChildProcess& b = StartGlimmet();
        testdriver::ChildProcess* left = nullptr;
        testdriver::ChildProcess* stays = nullptr;
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                if (!a.IsRunning())
                    left = &a, stays = &b;
                else if (!b.IsRunning())
                    left = &b, stays = &a;
                return left != nullptr;
            },
            kStartTimeoutMs))
            << "both copies still run";
        EXPECT_EQ(left->WaitForExit(0), std::optional<DWORD>(0));
        HWND window = MainWindowOf(*stays);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(stays->IsRunning());
        // The copy that left may have found the other's window in time and popped its tray menu.
        if (std::optional<testdriver::WindowInfo> menu = OpenMenu(stays->Pid(), 300)) {
            ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
            EXPECT_TRUE(testdriver::WaitWindowGone(menu->hwnd, 5000));
        }
        RequestExit(*stays, window);
    }
}

TEST_F(Startup, MachineKeyThatCannotBeWrittenIsCarriedIntoTheUsersKey) {
    const DWORD folderDestination = 1;
    StoreRaw(L"FileSaveLocation", REG_DWORD, &folderDestination, sizeof folderDestination);
    ASSERT_TRUE(e2e::LockMachineKey());
    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    // The hook's handler window is made once the settings have been read; a box about them would stand before it.
    ASSERT_NE(testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", kStartTimeoutMs,
                                             program.Pid()),
              nullptr);
    EXPECT_EQ(testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к реестру", 0, program.Pid()), nullptr);
    EXPECT_TRUE(program.IsRunning());
    // The user's key took the machine key's values and the identity made at this start.
    HKEY user = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Glimmet", 0, KEY_QUERY_VALUE, &user), ERROR_SUCCESS);
    DWORD destination = 0, size = sizeof destination;
    EXPECT_EQ(RegGetValueW(user, nullptr, L"FileSaveLocation", RRF_RT_REG_DWORD, nullptr, &destination, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(destination, folderDestination);
    wchar_t id[64] = {};
    size = sizeof id;
    EXPECT_EQ(RegGetValueW(user, nullptr, L"UserID", RRF_RT_REG_SZ, nullptr, id, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(id).size(), 16u);
    RegCloseKey(user);
    EXPECT_FALSE(StoredString(L"UserID").has_value()); // nothing was written to the machine key
    RequestExit(program, window);
}

TEST_F(Startup, CloseInTheTrayMenuEndsTheProgram) {
    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testdriver::MouseMove(600, 400));
    // What the shell sends when the user right-clicks the icon.
    ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
    std::optional<testdriver::WindowInfo> menu = OpenMenu(program.Pid(), 5000);
    ASSERT_TRUE(menu);
    // Up from no selection wraps to the last item, "Закрыть".
    ASSERT_TRUE(testdriver::KeyPress(VK_UP));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    EXPECT_EQ(program.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
}

TEST_F(Startup, StartDeletesLeftoverFilesButKeepsSubfoldersAndFilesInUse) {
    const std::wstring folder = DataFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\History").c_str(), nullptr);
    WriteFile(folder + L"\\Сохраненное изображение 1.jpg");
    WriteFile(folder + L"\\left.tmp");
    WriteFile(folder + L"\\History\\keep.jpg");
    WriteFile(folder + L"\\busy.tmp");
    // Held open without delete sharing: the cleaning must skip it and go on.
    HANDLE busy = CreateFileW((folder + L"\\busy.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);

    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(testdriver::WaitFor(
        [&] { return !FileExists(folder + L"\\left.tmp") && !FileExists(folder + L"\\Сохраненное изображение 1.jpg"); },
        5000));
    EXPECT_TRUE(FileExists(folder + L"\\History\\keep.jpg"));
    EXPECT_TRUE(FileExists(folder + L"\\busy.tmp"));
    CloseHandle(busy);
    RequestExit(program, window);
}

TEST_F(Startup, DataFolderThatCannotBeCreatedIsNoObstacle) {
    // A file where the folder should be: creating and emptying the folder both fail, silently.
    WriteFile(DataFolder());
    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(FileExists(DataFolder()));
    EXPECT_EQ(GetFileAttributesW(DataFolder().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    RequestExit(program, window);
}

TEST_F(Startup, ForeignValueTypeShowsTheRegistryErrorAndTheProgramEndsOnceItIsDismissed) {
    const wchar_t text[] = L"1";
    const DWORD number = 44;
    struct Case {
        const wchar_t* keyPath;
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {L"SOFTWARE\\Glimmet", L"CameraSound", REG_SZ, text, sizeof text}, // a flag as text
        {L"SOFTWARE\\Glimmet\\HotKeys", L"MakeScreenShotHotKey", REG_DWORD, &number,
         sizeof number}, // a key as a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.name)));
        StoreRaw(c.name, c.type, c.data, c.size, c.keyPath);
        testdriver::ChildProcess& program = StartGlimmet();
        HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к реестру", kStartTimeoutMs, program.Pid());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(testdriver::MessageBoxText(box),
                  L"Ошибка обращения к системному реестру Windows. Приложение будет остановлено.");
        EXPECT_TRUE(program.IsRunning());
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        EXPECT_EQ(program.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
        EXPECT_EQ(RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, c.keyPath, c.name), ERROR_SUCCESS);
    }
}

TEST_F(Startup, AboutItemShowsOneAboutWindowWithTheVersion) {
    // The about window's link is the service in use, here a company's own.
    const wchar_t kCompanyService[] = L"https://shots.example.test";
    StoreRaw(L"ServiceUrl", REG_SZ, kCompanyService, sizeof kCompanyService);
    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    auto chooseAbout = [&] {
        ASSERT_TRUE(testdriver::MouseMove(600, 400));
        ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
        std::optional<testdriver::WindowInfo> menu = OpenMenu(program.Pid(), 5000);
        ASSERT_TRUE(menu);
        // From no selection, Up wraps to "Закрыть"; once more is "О программе".
        ASSERT_TRUE(testdriver::KeyPress(VK_UP));
        ASSERT_TRUE(testdriver::KeyPress(VK_UP));
        ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
        ASSERT_TRUE(testdriver::WaitWindowGone(menu->hwnd, 5000));
    };
    auto visibleAboutWindows = [&] {
        int count = 0;
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program.Pid()))
            count += w.className == L"TAboutForm" && w.visible && w.caption == L"О программе Glimmet";
        return count;
    };
    chooseAbout();
    ASSERT_TRUE(testdriver::WaitFor([&] { return visibleAboutWindows() == 1; }, 5000));
    chooseAbout();
    // A tray command posted after the second choice, whose stored mark shows that it was handled, proves the choice
    // was handled before it.
    constexpr WORD kCameraSoundCommand = 104;
    ASSERT_FALSE(StoredDword(L"CameraSound").has_value());
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kCameraSoundCommand));
    ASSERT_TRUE(testdriver::WaitFor([] { return StoredDword(L"CameraSound").has_value(); }, 5000));
    EXPECT_EQ(visibleAboutWindows(), 1);

    HWND about = testdriver::FindTopLevelWindow(L"TAboutForm", L"", 1000, program.Pid());
    bool versionShown = false;
    bool linkShown = false;
    for (HWND child = FindWindowExW(about, nullptr, nullptr, nullptr); child;
         child = FindWindowExW(about, child, nullptr, nullptr)) {
        versionShown = versionShown || testdriver::CaptionOf(child) == L"Glimmet. Версия " GLIMMET_FILE_VERSION;
        linkShown = linkShown || (testdriver::ClassNameOf(child) == L"GlimmetLinkLabel" &&
                                  testdriver::CaptionOf(child) == kCompanyService);
    }
    EXPECT_TRUE(versionShown);
    EXPECT_TRUE(linkShown);
    RequestExit(program, window);
}

// A restart's replacement gets a handle of the instance it replaces and runs only once that one has ended, so that
// the two never send the same outbox side by side. A stand-in that never ends by itself plays the old instance.
TEST_F(Startup, ReplacementRunsOnlyOnceTheInstanceItReplacesHasEnded) {
    testdriver::ChildProcess& predecessor = StartProgram(testdriver::BesideThisExe(L"hanging-updater.exe"));
    ASSERT_TRUE(predecessor.Started());
    HANDLE inherited = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), predecessor.Handle(), GetCurrentProcess(), &inherited,
                                SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0));
    const std::wstring exe = e2e::GlimmetExePath();
    std::wstring commandLine =
        L"\"" + exe + L"\" /waitfor:" + std::to_wstring(reinterpret_cast<std::uintptr_t>(inherited));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                               &started));
    CloseHandle(inherited);
    CloseHandle(started.hThread);

    EXPECT_EQ(testdriver::FindTopLevelWindow(kMainClass, kMainCaption, 3000, started.dwProcessId), nullptr)
        << "the replacement runs while the old instance still does";
    ASSERT_TRUE(predecessor.Terminate());
    HWND window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kStartTimeoutMs, started.dwProcessId);
    EXPECT_NE(window, nullptr) << "the replacement runs once the old instance has ended";
    if (window) {
        EXPECT_TRUE(testdriver::Post(window, kExitRequestMessage));
    }
    if (WaitForSingleObject(started.hProcess, kStartTimeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hProcess);
}
