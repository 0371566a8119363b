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

TEST_F(Portable, ZipsFolderHoldsTheShippedFilesAndStartsTheProgram) {
    const std::wstring folder = PackagePath(L"portable\\Glimmet");
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().wstring());
    EXPECT_EQ(names, (std::set<std::wstring>{L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe"}));
    for (const std::wstring& name : names)
        EXPECT_EQ(FileBytes(folder + L"\\" + name), FileBytes(testdriver::BesideThisExe(name)))
            << std::string(name.begin(), name.end());

    testdriver::ChildProcess& program = StartProgram(folder + L"\\Glimmet.exe");
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", L"", kTimeoutMs, program.Pid());
    ASSERT_NE(window, nullptr) << "the program from the zip's folder shows no main window";
    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program.WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
}

} // namespace
