#include "ReleaseSupport.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace release {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Glimmet";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kProductKey[] = L"SOFTWARE\\Glimmet";

namespace {

constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kInstallTimeoutMs = 60000;
const std::wstring kMainClass = L"TMainForm";

// The record the tests store: an upload at noon on 2 March 2026, keyed by the bits of its time as the program does.
constexpr double kUploadTime = 46083.5;
const std::wstring kImageId = L"rel0001";
const std::string kPreviewBytes = "preview of rel0001";

std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

std::wstring RecordKey() {
    unsigned long long bits = 0;
    std::memcpy(&bits, &kUploadTime, sizeof bits);
    return std::wstring(kProductKey) + L"\\History\\" + std::to_wstring(bits);
}

std::wstring PreviewPath() {
    return AppDataFolder() + L"\\History\\" + kImageId + L".jpg";
}

void DeleteValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &handle) == ERROR_SUCCESS) {
        RegDeleteValueW(handle, name);
        RegCloseKey(handle);
    }
}

// Removes what an installer leaves: the install folder, the shortcuts, the Uninstall key, the machine's Run value
// and the test's other Run value. The product's own state goes through e2e::ResetProductState.
void RemoveInstallation() {
    std::error_code error;
    std::filesystem::remove_all(InstallFolder(), error);
    DeleteFileW(StartMenuShortcut().c_str());
    DeleteFileW(UserStartMenuShortcut().c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, L"Glimmet");
    DeleteValue(HKEY_CURRENT_USER, kRunKey, L"OtherTool");
}

} // namespace

std::wstring PackagePath(const std::wstring& name) {
    const std::string unixPath = GLIMMET_RELEASE_PACKAGES; // the build tree's path is ASCII
    std::wstring path = L"Z:" + std::wstring(unixPath.begin(), unixPath.end()) + L"\\" + name;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::wstring InstallFolder() {
    return SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\Glimmet";
}

std::wstring InstalledExe() {
    return InstallFolder() + L"\\Glimmet.exe";
}

std::wstring StartMenuShortcut() {
    return SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Glimmet.lnk";
}

std::wstring UserStartMenuShortcut() {
    return SpecialFolder(CSIDL_PROGRAMS) + L"\\Glimmet.lnk";
}

std::wstring AppDataFolder() {
    return SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet";
}

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key, const std::wstring& name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<DWORD> ReadDword(HKEY root, const std::wstring& key, const std::wstring& name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<std::wstring> MachineRunValue() {
    return ReadString(HKEY_LOCAL_MACHINE, kRunKey, L"Glimmet");
}

std::optional<std::wstring> UserRunValue(const std::wstring& name) {
    return ReadString(HKEY_CURRENT_USER, kRunKey, name);
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void ExpectStrings(HKEY root, const std::wstring& key, const std::vector<NamedString>& expected) {
    for (const NamedString& value : expected)
        EXPECT_EQ(ReadString(root, key, value.name), value.value)
            << std::string(value.name, value.name + wcslen(value.name));
}

void WriteString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    ASSERT_EQ(RegSetKeyValueW(root, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> FileBytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(std::filesystem::path(path), std::ios::binary);
    file << bytes;
    ASSERT_TRUE(file.good()) << "cannot write a file of the test";
}

std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
                target = path;
            file->Release();
        }
        shellLink->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return target;
}

namespace {
// When the process was created, in FILETIME units; 0 when it cannot be read.
ULONGLONG CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

struct Child {
    HANDLE handle; // opened to be waited for and ended
    PROCESSENTRY32W entry;
};

// The processes that name `parent` as theirs: those whose parent id is its id and that were created after it. A
// process id is used again once its process is gone, so a process whose own parent ended long ago (the prefix's
// service manager, started by the session's first program) names an id that a later process may hold.
std::vector<Child> ChildrenWithEntries(HANDLE parent) {
    std::vector<Child> children;
    const DWORD pid = GetProcessId(parent);
    const ULONGLONG parentCreated = CreationTime(parent);
    if (pid == 0 || parentCreated == 0)
        return children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != pid || entry.th32ProcessID == pid)
            continue;
        HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                   entry.th32ProcessID);
        if (!child)
            continue;
        if (CreationTime(child) >= parentCreated)
            children.push_back({child, entry});
        else
            CloseHandle(child);
    }
    CloseHandle(snapshot);
    return children;
}
} // namespace

std::vector<HANDLE> ChildrenOf(HANDLE parent) {
    std::vector<HANDLE> children;
    for (const Child& child : ChildrenWithEntries(parent))
        children.push_back(child.handle);
    return children;
}

namespace {
BOOL CALLBACK NoteWindowOf(HWND window, LPARAM wanted) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != static_cast<DWORD>(wanted))
        return TRUE;
    wchar_t className[128] = {};
    wchar_t caption[256] = {};
    GetClassNameW(window, className, 128);
    GetWindowTextW(window, caption, 256);
    std::fwprintf(stderr, L"    window \"%ls\" \"%ls\"%ls\n", className, caption,
                  IsWindowVisible(window) ? L" (shown)" : L"");
    return TRUE;
}

// What a process that did not end in time was doing: it and the processes it started, with their windows. Printed
// into the test's output, for the next look at a hang.
void DescribeStuck(HANDLE process, const wchar_t* what) {
    const DWORD pid = GetProcessId(process);
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(process, 0, image, &length);
    std::fwprintf(stderr, L"%ls: process %lu (%ls) did not end in time\n", what, pid, image);
    EnumWindows(&NoteWindowOf, static_cast<LPARAM>(pid));
    for (const Child& child : ChildrenWithEntries(process)) {
        std::fwprintf(stderr, L"  %lu %ls (parent %lu, %lu threads)\n", child.entry.th32ProcessID,
                      child.entry.szExeFile, child.entry.th32ParentProcessID, child.entry.cntThreads);
        EnumWindows(&NoteWindowOf, static_cast<LPARAM>(child.entry.th32ProcessID));
        CloseHandle(child.handle);
    }
}
} // namespace

std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::vector<std::wstring>& args, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    testdriver::ChildProcess process;
    if (!process.Start(exe, args))
        return std::nullopt;
    const std::optional<DWORD> code = process.WaitForExit(timeoutMs);
    if (!code) {
        DescribeStuck(process.Handle(), exe.c_str());
        return std::nullopt;
    }
    bool allEnded = true;
    for (HANDLE child : ChildrenOf(process.Handle())) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (!testdriver::WaitForHandle(child, left)) {
            DescribeStuck(child, L"a process the run started");
            TerminateProcess(child, 1);
            allEnded = false;
        }
        CloseHandle(child);
    }
    return allEnded ? code : std::nullopt;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::wstring> parts;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(commandLine.c_str(), &count)) {
        parts.assign(argv, argv + count);
        LocalFree(argv);
    }
    return parts;
}

void InstallerTest::SetUp() {
    e2e::ProductTest::SetUp();
    RemoveInstallation();
    ASSERT_FALSE(FileExists(InstallFolder())) << "a Glimmet installation is left from elsewhere";
}

void InstallerTest::TearDown() {
    e2e::ProductTest::TearDown();
    RemoveInstallation();
}

void InstallerTest::InstallSilently(const std::wstring& package, const std::vector<std::wstring>& args) {
    std::vector<std::wstring> all{L"/S"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(RunToEnd(PackagePath(package), all, kInstallTimeoutMs), std::optional<DWORD>(0)) << "installer run";
}

testdriver::ChildProcess& InstallerTest::StartInstalled(HWND* mainWindow) {
    testdriver::ChildProcess& program = StartProgram(InstalledExe());
    *mainWindow = testdriver::FindTopLevelWindow(kMainClass, L"", kStartTimeoutMs, program.Pid());
    EXPECT_NE(*mainWindow, nullptr) << "the installed program shows no main window";
    return program;
}

void InstallerTest::RequestExit(testdriver::ChildProcess& program, HWND mainWindow) {
    ASSERT_TRUE(testdriver::Post(mainWindow, kExitRequestMessage));
    EXPECT_EQ(program.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
}

void InstallerTest::StoreSettingAndHistory() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD quality = 77;
    RegSetValueExW(key, L"JPEGQuality", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&quality), sizeof quality);
    RegCloseKey(key);
    const std::wstring record = RecordKey();
    WriteString(HKEY_LOCAL_MACHINE, record, L"ImageID", kImageId);
    WriteString(HKEY_LOCAL_MACHINE, record, L"URL", L"http://127.0.0.1:8765/file/" + kImageId);
    WriteString(HKEY_LOCAL_MACHINE, record, L"Key", L"1234");
    WriteString(HKEY_LOCAL_MACHINE, record, L"PreviewPicturePath", PreviewPath());
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, record.c_str(), L"UploadTime", REG_BINARY, &kUploadTime,
                              sizeof kUploadTime),
              ERROR_SUCCESS);
    WriteFileBytes(PreviewPath(), kPreviewBytes);
}

void InstallerTest::ExpectSettingAndHistoryKept() {
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kProductKey, L"JPEGQuality"), std::optional<DWORD>(77));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"ImageID"), std::optional<std::wstring>(kImageId));
    EXPECT_EQ(FileBytes(PreviewPath()), std::optional<std::string>(kPreviewBytes));
}

} // namespace release
