// The shipped program and the updater beside it: the start-up check, the install parameter, a missing updater.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <optional>

#include "E2eSupport.h"
#include "TestDriver.h"

namespace {
const std::wstring kMainCaption = L"Glimmet: программа для создания снимков экрана";
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kTimeoutMs = 15000;
constexpr WORD kSupportCommand = 111; // the tray item that asks the updater for the help page

std::wstring Folder(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class Updater : public e2e::ProductTest {
protected:
    void SetUp() override {
        e2e::ProductTest::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        log = std::wstring(temp) + L"glimmet-updater.log";
        DeleteFileW(log.c_str());
        // The stand-in updater appends its parameters here; the child processes inherit it.
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", log.c_str());
    }
    void TearDown() override {
        e2e::ProductTest::TearDown();
        SetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", nullptr);
        DeleteFileW(log.c_str());
    }
    void Exit(testdriver::ChildProcess& program) {
        HWND window = testdriver::FindTopLevelWindow(L"TMainForm", kMainCaption, kTimeoutMs, program.Pid());
        ASSERT_NE(window, nullptr);
        testdriver::Post(window, kExitRequestMessage);
        EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    }
    std::wstring log;
};
} // namespace

TEST_F(Updater, StartAsksTheUpdaterBesideTheProgramForACheck) {
    testdriver::ChildProcess& program = StartGlimmet();
    EXPECT_TRUE(testdriver::WaitFor([&] { return ReadAll(log) == "12 check\n"; }, kTimeoutMs)) << ReadAll(log);
    Exit(program);
}

TEST_F(Updater, InstallParameterStartsWithoutAskingTheUpdater) {
    testdriver::ChildProcess& program = StartGlimmet({L"/x-INSTALLED"});
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", kMainCaption, kTimeoutMs, program.Pid());
    ASSERT_NE(window, nullptr);
    // The support command launches the updater after anything the start launched: its line is the first.
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kSupportCommand));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !ReadAll(log).empty(); }, kTimeoutMs));
    Exit(program);
    EXPECT_EQ(ReadAll(log), "12 support\n");
}

TEST_F(Updater, MissingUpdaterShowsError412AndTheProgramEndsWithZero) {
    // A copy of the program in a folder without an updater; the hook library travels with it.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"glimmet-no-updater\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring source = Folder(e2e::GlimmetExePath());
    ASSERT_TRUE(CopyFileW(e2e::GlimmetExePath().c_str(), (folder + L"Glimmet.exe").c_str(), FALSE));
    CopyFileW((source + L"HOOKPROC.DLL").c_str(), (folder + L"HOOKPROC.DLL").c_str(), FALSE);

    testdriver::ChildProcess& program = StartProgram(folder + L"Glimmet.exe");
    HWND box = testdriver::FindMessageBox(L"Error 412", kTimeoutMs, program.Pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"File not found: Updater.exe\r\nPlease reinstall program.");
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));

    DeleteFileW((folder + L"Glimmet.exe").c_str());
    DeleteFileW((folder + L"HOOKPROC.DLL").c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(Updater, UpdaterThatDoesNotStartIsSkippedAndTheProgramRuns) {
    // An Updater.exe that is no program at all stands for one the system refused to start (an elevation prompt
    // said no, a virus scanner holds it): the start-up check gives no box and the program carries on.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"glimmet-broken-updater\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring source = Folder(e2e::GlimmetExePath());
    ASSERT_TRUE(CopyFileW(e2e::GlimmetExePath().c_str(), (folder + L"Glimmet.exe").c_str(), FALSE));
    CopyFileW((source + L"HOOKPROC.DLL").c_str(), (folder + L"HOOKPROC.DLL").c_str(), FALSE);
    {
        std::ofstream broken((folder + L"Updater.exe").c_str(), std::ios::binary);
        broken << "not a program";
    }

    testdriver::ChildProcess& program = StartProgram(folder + L"Glimmet.exe");
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", kMainCaption, kTimeoutMs, program.Pid());
    ASSERT_NE(window, nullptr);
    // The support command's launch fails the same way and says so in a box: it was asked for once the window took
    // messages, after the start's check had been launched, which would have shown its box by then.
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kSupportCommand));
    HWND reason =
        testdriver::FindMessageBox(L"Glimmet: Ошибка запуска программы обновления", kTimeoutMs, program.Pid());
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(testdriver::FindMessageBox(L"Error 412", 0, program.Pid()), nullptr);
    EXPECT_TRUE(program.IsRunning());
    ASSERT_TRUE(testdriver::PressButton(reason, IDOK));
    ASSERT_TRUE(testdriver::WaitWindowGone(reason, kTimeoutMs));
    Exit(program);

    for (const wchar_t* name : {L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}
