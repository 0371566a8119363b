// What the release tests share: where the test packages and the installed program are, registry and file reads, the
// run of an installer or uninstaller to its end, and a fixture that starts every test without an installed Glimmet.
#pragma once

#include "E2eSupport.h"
#include "TestDriver.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace release {

extern const wchar_t kUninstallKey[];
extern const wchar_t kRunKey[];
extern const wchar_t kProductKey[];

// A file of the test packages that the build made (tests/release/CMakeLists.txt), as a Windows path.
std::wstring PackagePath(const std::wstring& name);
// Where the installer puts the program by default: the 32-bit Program Files folder.
std::wstring InstallFolder();
std::wstring InstalledExe();
std::wstring StartMenuShortcut();
// The same shortcut in the running user's own Start menu.
std::wstring UserStartMenuShortcut();
std::wstring AppDataFolder();

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key, const std::wstring& name);
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& key, const std::wstring& name);
// The "Glimmet" start-with-Windows value of the machine (HKLM, every user) and of the running user (HKCU).
std::optional<std::wstring> MachineRunValue();
std::optional<std::wstring> UserRunValue(const std::wstring& name = L"Glimmet");
bool KeyExists(HKEY root, const std::wstring& key);
// Expects each named string value of the key to read as given.
struct NamedString {
    const wchar_t* name;
    std::wstring value;
};
void ExpectStrings(HKEY root, const std::wstring& key, const std::vector<NamedString>& expected);
void WriteString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);

bool FileExists(const std::wstring& path);
std::optional<std::string> FileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
// The program file a shell link points to, or an empty text.
std::wstring ShortcutTarget(const std::wstring& link);

// Runs the program to its end and returns its exit code (nullopt past the deadline). An NSIS uninstaller started
// from its folder hands the work to a copy of itself in the temporary folder and ends at once; so every process the
// program started is waited for too.
std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::vector<std::wstring>& args, DWORD timeoutMs);
// The processes that `parent` started, opened to be waited for: those naming its id as their parent's and created
// after it (an id is used again once its process is gone, so an older process may name the same id).
std::vector<HANDLE> ChildrenOf(HANDLE parent);

// The uninstaller's own command line from the Uninstall key, split into program and arguments.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);

class InstallerTest : public e2e::ProductTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a test package's installer with /S and the arguments; the test fails unless it ends with code 0.
    void InstallSilently(const std::wstring& package, const std::vector<std::wstring>& args = {});
    // Starts the installed program and waits for its main window.
    testdriver::ChildProcess& StartInstalled(HWND* mainWindow);
    // Asks a running program to end the way another process would and expects it to end cleanly.
    static void RequestExit(testdriver::ChildProcess& program, HWND mainWindow);
    // Stores a setting and an upload record with its preview picture as the program stores them.
    static void StoreSettingAndHistory();
    static void ExpectSettingAndHistoryKept();
};

} // namespace release
