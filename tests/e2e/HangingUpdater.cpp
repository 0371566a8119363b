// An Updater.exe that hangs: it appends its parameters to GLIMMET_UPDATER_LOG, as the shipped stand-in does, and then
// neither exits nor pumps messages until the test sets the event named by GLIMMET_UPDATER_RELEASE (or ten minutes
// pass, so that a test that died cannot leave it behind for long).
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    return GetEnvironmentVariableW(name, value, MAX_PATH) ? std::wstring(value) : std::wstring();
}

void LogLaunch(const std::wstring& line) {
    const std::wstring path = Environment(L"GLIMMET_UPDATER_LOG");
    if (path.empty())
        return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string ascii(line.begin(), line.end());
    DWORD written = 0;
    WriteFile(file, ascii.data(), static_cast<DWORD>(ascii.size()), &written, nullptr);
    CloseHandle(file);
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring line;
    for (int i = 1; arguments && i < count; ++i)
        line += (i > 1 ? L" " : L"") + std::wstring(arguments[i]);
    LocalFree(arguments);
    const std::wstring release = Environment(L"GLIMMET_UPDATER_RELEASE");
    HANDLE event = release.empty() ? nullptr : OpenEventW(SYNCHRONIZE, FALSE, release.c_str());
    LogLaunch(line + L"\n");
    WaitForSingleObject(event ? event : GetCurrentProcess(), 10 * 60 * 1000);
    if (event)
        CloseHandle(event);
    return 0;
}
