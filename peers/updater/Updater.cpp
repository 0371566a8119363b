// The stand-in for the updater program that ships beside Glimmet.exe. It takes "12 " and a mode and does the least
// that is useful, quickly: check exits quietly, force says there is nothing to update, support opens the help page,
// uninstall removes the start-with-Windows entry. Any other command line exits with an error and touches nothing.
// When GLIMMET_UPDATER_LOG names a file, the parameters are appended to it, one launch a line (for tests).
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
const wchar_t kProduct[] = L"Glimmet";

enum Exit { Done = 0, BadCommandLine = 2 };

void LogLaunch(int count, wchar_t** arguments) {
    wchar_t path[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"GLIMMET_UPDATER_LOG", path, MAX_PATH))
        return;
    std::wstring line;
    for (int i = 1; i < count; ++i)
        line += (i > 1 ? L" " : L"") + std::wstring(arguments[i]);
    line += L"\n";
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

void RemoveAutoStart() {
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE,
                      &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, kProduct);
        RegCloseKey(run);
    }
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return BadCommandLine;
    LogLaunch(count, arguments);
    const std::wstring first = count > 1 ? arguments[1] : L"";
    const std::wstring mode = count > 2 ? arguments[2] : L"";
    const bool wellFormed = count == 3 && first == L"12";
    LocalFree(arguments);
    if (!wellFormed)
        return BadCommandLine;

    if (mode == L"check")
        return Done;
    if (mode == L"force") {
        MessageBoxW(nullptr, L"Установлена последняя версия Glimmet, обновление не требуется.", kProduct,
                    MB_ICONINFORMATION | MB_SETFOREGROUND);
        return Done;
    }
    if (mode == L"support") {
        ShellExecuteW(nullptr, L"open", L"" GLIMMET_SITE_URL "/help/", nullptr, nullptr, SW_SHOWNORMAL);
        return Done;
    }
    if (mode == L"uninstall") {
        RemoveAutoStart();
        MessageBoxW(nullptr, L"Автозапуск Glimmet при входе в Windows отключён.", kProduct,
                    MB_ICONINFORMATION | MB_SETFOREGROUND);
        return Done;
    }
    return BadCommandLine;
}
