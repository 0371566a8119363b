#include "E2eSupport.h"

#include <sddl.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

namespace e2e {

namespace {

// Like the program, the tests work in physical pixels: their pattern windows, points and pictures stay what they
// say in the scaled sessions too. Set before the binary makes its first window.
const bool kPerMonitorAware = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE;

const wchar_t kProductKey[] = L"SOFTWARE\\Glimmet";
const wchar_t kUserProductKey[] = L"Software\\Glimmet";
const wchar_t kPoliciesKey[] = L"SOFTWARE\\Policies";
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

// A test may have locked the machine key (LockMachineKey); its owner can always hand the rights back.
void UnlockMachineKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR open{};
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE); // no DACL: everyone may do everything
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open);
    RegCloseKey(key);
}

// The administrators' policy key lives in the 64-bit view, which a 32-bit program must ask for; a user's policy
// key is HKCU's.
std::wstring DeletePolicyKey(HKEY root) {
    HKEY policies = nullptr;
    LSTATUS status = RegOpenKeyExW(root, kPoliciesKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &policies);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteTreeW(policies, L"Glimmet");
        RegCloseKey(policies);
    }
    return Absent(status) ? std::wstring() : L"policy key: error " + std::to_wstring(status) + L"; ";
}

std::wstring DeleteRunValue(HKEY root) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE, &key);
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

bool LockMachineKey() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // Everyone may read (query and list), nobody write; not inherited from above.
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    bool locked =
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr) &&
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
    LocalFree(readOnly);
    RegCloseKey(key);
    return locked;
}

std::wstring ResetProductState() {
    UnlockMachineKey();
    return DeleteTree(HKEY_LOCAL_MACHINE, kProductKey, L"HKLM\\SOFTWARE\\Glimmet") +
           DeleteTree(HKEY_CURRENT_USER, kUserProductKey, L"HKCU\\Software\\Glimmet") +
           DeletePolicyKey(HKEY_LOCAL_MACHINE) + DeletePolicyKey(HKEY_CURRENT_USER) +
           DeleteTree(HKEY_CURRENT_USER, kVirtualStoreKey, L"VirtualStore copy") + DeleteRunValue(HKEY_CURRENT_USER) +
           DeleteRunValue(HKEY_LOCAL_MACHINE) + DeleteAppDataFolder();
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
