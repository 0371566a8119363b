// Faults around the program that need no service: saving into a full disk or a read-only folder, an updater that
// hangs, and the tray losing the icon as it does when Explorer restarts.
// Test fixtures: glimmet_faultfs (the harness starts it before these tests run)
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "TestDriver.h"
#include "TrayProbe.h"

namespace {
using namespace e2e;
constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr WORD kApplicationUpdateCommand = 110; // the tray item "Обновить программу"

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring WindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when the folder takes no file of 4 KiB; the probe leaves nothing behind.
bool RefusesFiles(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\probe.bin";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    const std::vector<char> block(4096, 'x');
    DWORD written = 0;
    const bool complete = WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
                          written == block.size() && FlushFileBuffers(file);
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return !complete;
}

bool MenuOpensAndCloses(DWORD pid) {
    HWND menu = nullptr;
    testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
                if (w.className == L"#32768" && w.visible)
                    menu = w.hwnd;
            return menu != nullptr;
        },
        kTimeoutMs);
    return menu && testdriver::KeyPress(VK_ESCAPE) &&
           testdriver::WaitFor([&] { return !IsWindowVisible(menu); }, kTimeoutMs);
}

// ---- Saving ---------------------------------------------------------------------------------------------------------

// Folders that exist but take no files, even for root: the procfs root seen through drive Z:, and the ones the harness
// mounts (tests/wine/faultfs.sh), a filled tmpfs and a read-only one.
class SavingFault : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        if (HasFatalFailure())
            return;
        refusing.push_back(L"Z:\\proc");
        const std::wstring mounted = WindowsPath(GLIMMET_FAULT_FOLDERS);
        faultFoldersMounted = FileExists(mounted + L"\\ready");
        if (faultFoldersMounted)
            for (const wchar_t* name : {L"full", L"read-only"})
                refusing.push_back(mounted + L"\\" + name);
    }
    std::vector<std::wstring> refusing;
    bool faultFoldersMounted = false;
};

TEST_F(SavingFault, FullDiskOrReadOnlyFolderSaysSoLeavesNoFileThereAndKeepsThePictureOnTheDesktop) {
    for (const std::wstring& folder : refusing) {
        SCOPED_TRACE(testing::Message() << "folder " << std::string(folder.begin(), folder.end()));
        ASSERT_TRUE(RefusesFiles(folder));
        StoreDword(L"FileSaveLocation", 2);
        StoreDword(L"FileSaveExtension", 1);
        StoreString(L"UserDirectory", folder);
        StartWithPattern();
        HWND overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 250, 370));
        ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
        // Three attempts fail: one box, no half-written picture, the picture on the desktop, the program runs on.
        ExpectRefusedSaveKeptOnTheDesktop(folder);
        EXPECT_TRUE(SavedPictures(folder).empty());
        EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(2));
        ASSERT_TRUE(program->IsRunning());
        testdriver::Post(window, kExitRequestMessage);
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
    }
    if (!faultFoldersMounted)
        GTEST_SKIP() << "no full and read-only folders: the faultfs.setup fixture could not mount them";
}

// ---- Updater --------------------------------------------------------------------------------------------------------

// A copy of the program beside an Updater.exe that never ends by itself (HangingUpdater.cpp).
class HangingUpdater : public ProductTest {
protected:
    void SetUp() override {
        ProductTest::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"glimmet-hanging-updater\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring source = GlimmetExePath().substr(0, GlimmetExePath().find_last_of(L'\\') + 1);
        ASSERT_TRUE(CopyFileW(GlimmetExePath().c_str(), (folder + L"Glimmet.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((source + L"HOOKPROC.DLL").c_str(), (folder + L"HOOKPROC.DLL").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((source + L"hanging-updater.exe").c_str(), (folder + L"Updater.exe").c_str(), FALSE));
        log = folder + L"launches.log";
        DeleteFileW(log.c_str());
        const std::wstring releaseName = L"GlimmetTestUpdaterRelease" + std::to_wstring(GetCurrentProcessId());
        release = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
        ASSERT_NE(release, nullptr);
        // The program passes its environment on to what it launches.
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", log.c_str());
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_RELEASE", releaseName.c_str());
    }
    void TearDown() override {
        const DWORD pid = program ? program->Pid() : 0;
        ProductTest::TearDown();
        // The updaters the program launched end once released; they are found as its children.
        if (release)
            SetEvent(release);
        for (DWORD updater : UpdatersOf(pid)) {
            HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, updater);
            if (!process)
                continue;
            if (!testdriver::WaitForHandle(process, 5000)) {
                ADD_FAILURE() << "updater " << updater << " did not end when released";
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 5000);
            }
            CloseHandle(process);
        }
        if (release)
            CloseHandle(release);
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", nullptr);
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_RELEASE", nullptr);
        for (const wchar_t* name : {L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe", L"launches.log"})
            DeleteFileW((folder + name).c_str());
        RemoveDirectoryW(folder.c_str());
    }

    // Running processes named Updater.exe that the program started.
    static std::vector<DWORD> UpdatersOf(DWORD parent) {
        std::vector<DWORD> found;
        if (parent == 0)
            return found;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return found;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            if (entry.th32ParentProcessID == parent && lstrcmpiW(entry.szExeFile, L"Updater.exe") == 0)
                found.push_back(entry.th32ProcessID);
        CloseHandle(snapshot);
        return found;
    }

    std::wstring folder;
    std::wstring log;
    HANDLE release = nullptr;
    testdriver::ChildProcess* program = nullptr;
};

TEST_F(HangingUpdater, NeitherTheStartNorTheUpdateCommandWaitsForIt) {
    program = &StartProgram(folder + L"Glimmet.exe");
    HWND window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kTimeoutMs, program->Pid());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return ReadAll(log) == "12 check\n"; }, kTimeoutMs)) << ReadAll(log);
    // The start went on to its end: the hook's handler window exists, and the check still hangs.
    ASSERT_NE(testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", kTimeoutMs,
                                             program->Pid()),
              nullptr);
    EXPECT_TRUE(testdriver::Send(window, WM_NULL, 0, 0, 1000).has_value());
    EXPECT_EQ(UpdatersOf(program->Pid()).size(), 1u);

    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kApplicationUpdateCommand));
    ASSERT_TRUE(testdriver::WaitFor([&] { return ReadAll(log) == "12 check\n12 force\n"; }, kTimeoutMs))
        << ReadAll(log);
    EXPECT_TRUE(testdriver::Send(window, WM_NULL, 0, 0, 1000).has_value());
    ASSERT_TRUE(testdriver::MouseMove(600, 400));
    ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
    EXPECT_TRUE(MenuOpensAndCloses(program->Pid()));
    EXPECT_EQ(UpdatersOf(program->Pid()).size(), 2u);

    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0)) << "the exit waits for no updater";
}

// ---- Tray -----------------------------------------------------------------------------------------------------------

class TrayRestart : public ProductTest {};

TEST_F(TrayRestart, IconTheTrayLostComesBackOnTaskbarCreatedAndStillOpensTheMenu) {
    testdriver::ChildProcess& program = StartGlimmet();
    HWND window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kTimeoutMs, program.Pid());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return TrayHoldsIcon(window); }, kTimeoutMs));
    // A restarted Explorer has none of the icons of before, and then tells every window that it is there.
    ASSERT_TRUE(DropTrayIcon(window));
    ASSERT_FALSE(TrayHoldsIcon(window));
    ASSERT_TRUE(SendTaskbarCreated(window));
    ASSERT_TRUE(testdriver::WaitFor([&] { return TrayHoldsIcon(window); }, kTimeoutMs));

    // The icon's own window passes a right click on to the program, which pops up its menu.
    HWND icon = nullptr;
    ASSERT_TRUE(testdriver::WaitFor([&] { return (icon = TrayIconWindow()) != nullptr; }, kTimeoutMs));
    ASSERT_TRUE(testdriver::MouseMove(600, 400));
    ASSERT_TRUE(testdriver::Post(icon, WM_RBUTTONUP, 0, MAKELPARAM(4, 4)));
    EXPECT_TRUE(MenuOpensAndCloses(program.Pid()));

    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    EXPECT_FALSE(TrayHoldsIcon(window)) << "removed at the exit";
}
} // namespace
