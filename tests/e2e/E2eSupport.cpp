#include "E2eSupport.h"

#include <shlobj.h>

#include <filesystem>
#include <system_error>

namespace e2e {

namespace {

const wchar_t kProductKey[] = L"SOFTWARE\\Glimmet";
const wchar_t kVirtualStoreKey[] = L"Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Glimmet";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Glimmet";

bool Absent(LSTATUS status) {
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::wstring DeleteTree(HKEY root, const wchar_t* path, const wchar_t* name) {
    const LSTATUS status = RegDeleteTreeW(root, path);
    return Absent(status) ? std::wstring() : std::wstring(name) + L": error " + std::to_wstring(status) + L"; ";
}

std::wstring DeleteRunValue() {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueW(key, kRunValue);
        RegCloseKey(key);
    }
    return Absent(status) ? std::wstring() : L"Run value: error " + std::to_wstring(status) + L"; ";
}

std::wstring DeleteAppDataFolder() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) {
        return L"no APPDATA folder; ";
    }
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(appData) / L"Glimmet", error);
    return error ? L"APPDATA\\Glimmet: error " + std::to_wstring(error.value()) + L"; " : std::wstring();
}

std::string Narrow(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

std::wstring GlimmetExePath() {
    return testdriver::BesideThisExe(L"Glimmet.exe");
}

bool GlimmetExeExists() {
    return GetFileAttributesW(GlimmetExePath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring ResetProductState() {
    return DeleteTree(HKEY_LOCAL_MACHINE, kProductKey, L"HKLM\\SOFTWARE\\Glimmet") +
           DeleteTree(HKEY_CURRENT_USER, kVirtualStoreKey, L"VirtualStore copy") + DeleteRunValue() +
           DeleteAppDataFolder();
}

void ProductTest::SetUp() {
    const std::wstring problems = ResetProductState();
    ASSERT_TRUE(problems.empty()) << "cannot reset the product's state: " << Narrow(problems);
}

void ProductTest::TearDown() {
    for (auto& child : children_) {
        if (child->IsRunning()) {
            EXPECT_TRUE(child->Terminate()) << "process " << child->Pid() << " did not end";
        }
    }
    children_.clear();
    const std::wstring problems = ResetProductState();
    EXPECT_TRUE(problems.empty()) << "cannot reset the product's state: " << Narrow(problems);
}

testdriver::ChildProcess& ProductTest::StartGlimmet(const std::vector<std::wstring>& args) {
    return StartProgram(GlimmetExePath(), args);
}

testdriver::ChildProcess& ProductTest::StartProgram(const std::wstring& exe, const std::vector<std::wstring>& args) {
    children_.push_back(std::make_unique<testdriver::ChildProcess>());
    testdriver::ChildProcess& child = *children_.back();
    if (!child.Start(exe, args)) {
        ADD_FAILURE() << "cannot start " << Narrow(exe) << ": error " << GetLastError();
    }
    return child;
}

} // namespace e2e
