// The portable zip: its folder holds exactly the shipped files of the build and starts the program as the folder
// of `make dist` does.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "ReleaseSupport.h"
#include "TestDriver.h"

namespace {
using namespace release;

constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kTimeoutMs = 15000;

class Portable : public e2e::ProductTest {};

bool StoredUserId(HKEY root, const wchar_t* path) {
    wchar_t id[64] = {};
    DWORD size = sizeof id;
    return RegGetValueW(root, path, L"UserID", RRF_RT_REG_SZ, nullptr, id, &size) == ERROR_SUCCESS;
}

TEST_F(Portable, ZipsFolderHoldsTheShippedFilesAndStartsTheProgram) {
    const std::wstring folder = PackagePath(L"portable\\Glimmet");
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().wstring());
    EXPECT_EQ(names, (std::set<std::wstring>{L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe",
                                             L"THIRD-PARTY-NOTICES.txt", L"tessdata", L"portable.ini"}));
    names.erase(L"portable.ini");
    names.erase(L"tessdata");
    names.insert({L"tessdata\\rus.traineddata", L"tessdata\\eng.traineddata"});
    for (const std::wstring& name : names)
        EXPECT_EQ(FileBytes(folder + L"\\" + name), FileBytes(testdriver::BesideThisExe(name)))
            << std::string(name.begin(), name.end());

    testdriver::ChildProcess& program = StartProgram(folder + L"\\Glimmet.exe");
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", L"", kTimeoutMs, program.Pid());
    ASSERT_NE(window, nullptr) << "the program from the zip's folder shows no main window";
    // The portable.ini beside it: the settings (the identity made at the first start among them) go to the user's
    // key, and the machine's key is never made.
    EXPECT_TRUE(testdriver::WaitFor([] { return StoredUserId(HKEY_CURRENT_USER, L"Software\\Glimmet"); }, kTimeoutMs));
    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet", 0, KEY_READ, &machine), ERROR_FILE_NOT_FOUND);
    if (machine)
        RegCloseKey(machine);
}

TEST_F(Portable, WithoutPortableIniTheCopyKeepsItsSettingsInTheMachinesKey) {
    const std::wstring folder = PackagePath(L"portable\\Glimmet");
    const std::wstring marker = folder + L"\\portable.ini";
    const std::wstring aside = folder + L"\\portable.ini.aside";
    ASSERT_TRUE(MoveFileW(marker.c_str(), aside.c_str()));
    testdriver::ChildProcess& program = StartProgram(folder + L"\\Glimmet.exe");
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", L"", kTimeoutMs, program.Pid());
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(testdriver::WaitFor([] { return StoredUserId(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet"); }, kTimeoutMs));
    if (window) {
        EXPECT_TRUE(testdriver::Post(window, kExitRequestMessage));
        EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    }
    EXPECT_TRUE(MoveFileW(aside.c_str(), marker.c_str()));
}

} // namespace
