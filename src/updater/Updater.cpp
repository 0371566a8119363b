#include "updater/Updater.h"

#include <shellapi.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/Functions.h"
#include "platform/Shell.h"
#include "updater/HelpAddress.h"

namespace {
std::mutex launcherLock; // launches run on their own threads while a test may swap the launcher
UpdaterLauncher& CustomLauncher() {
    static UpdaterLauncher launcher;
    return launcher;
}

const wchar_t* ModeText(TUpMode mode) {
    switch (mode) {
    case umCheck:
        return L"check";
    case umForce:
        return L"force";
    case umSupport:
        return L"support";
    case umDelete:
        return L"uninstall";
    default:
        return nullptr;
    }
}

// The updater is looked up beside the running program, never through a search path.
std::wstring UpdaterPath() {
    std::wstring executable = GetExecutablePath();
    return executable.substr(0, executable.find_last_of(L'\\') + 1) + L"Updater.exe";
}

bool StartedWithInstallParameter() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return false;
    std::vector<std::wstring> parameters;
    for (int i = 1; i < count; ++i)
        parameters.emplace_back(arguments[i]);
    LocalFree(arguments);
    return HasInstallParameter(parameters.data(), static_cast<int>(parameters.size()));
}
} // namespace

void TUpThread::Start(TUpMode mode, HWND parent) {
    // The thread owns its launch object and lets it go when the launch is done.
    std::thread([launch = TUpThread(mode, parent)]() mutable { launch.Execute(); }).detach();
}

INT_PTR TUpThread::Exec(const std::wstring& modeText) const {
    const std::wstring file = UpdaterPath();
    const std::wstring parameters = L"12 " + modeText;
    {
        std::lock_guard<std::mutex> guard(launcherLock);
        if (CustomLauncher())
            return CustomLauncher()(fHWND, file, parameters);
    }
    return reinterpret_cast<INT_PTR>(ShellExecuteW(fHWND, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOW));
}

void TUpThread::Execute() {
    const wchar_t* modeText = ModeText(fMode);
    if (!modeText)
        return;
    if (fMode != umCheck) {
        Exec(modeText);
        return;
    }
    if (StartedWithInstallParameter())
        return;
    if (Exec(modeText) <= 32) {
        MessageBoxW(nullptr, L"File not found: Updater.exe\r\nPlease reinstall program.", L"Error 412",
                    MB_ICONERROR | MB_TOPMOST);
        ExitProcess(0);
    }
}

void CheckUp() {
    TUpThread::Start(umCheck, nullptr);
}
void ForceCheckUp(HWND parent) {
    TUpThread::Start(umForce, parent);
}
void SupportUp() {
    TUpThread::Start(umSupport, nullptr);
}
void Uninstall() {
    TUpThread::Start(umDelete, nullptr);
}

void HelpUp(const std::wstring& address) {
    OpenWebAddress(nullptr, address);
}

void SetUpdaterLauncher(UpdaterLauncher launcher) {
    std::lock_guard<std::mutex> guard(launcherLock);
    CustomLauncher() = std::move(launcher);
}
