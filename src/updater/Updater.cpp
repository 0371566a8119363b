#include "updater/Updater.h"

#include <shellapi.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/Texts.h"
#include "platform/Functions.h"
#include "platform/Shell.h"
#include "platform/SystemError.h"
#include "platform/Unique.h"
#include "updater/HelpAddress.h"
#include "updater/UpdaterLaunch.h"

namespace {
// Launches run on threads of their own, which may still be running when the process ends: what they use is never
// destroyed (a lock destroyed under a launch crashed or hung the ending process, tested under Wine).
SRWLOCK launcherLock = SRWLOCK_INIT; // a test may swap the launcher while launches run
UpdaterLauncher& CustomLauncher() {
    static UpdaterLauncher* launcher = new UpdaterLauncher;
    return *launcher;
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
    // The thread owns its launch object and lets it go when the launch is done. A plain Win32 thread: under Wine a
    // detached std::thread started while another one was ending now and then never ran (a launch lost), tested
    // under Wine on two busy cores.
    auto* launch = new TUpThread(mode, parent);
    HANDLE thread = CreateThread(nullptr, 0, &TUpThread::Run, launch, 0, nullptr);
    if (thread)
        CloseHandle(thread);
    else
        delete launch;
}

DWORD WINAPI TUpThread::Run(LPVOID launch) {
    std::unique_ptr<TUpThread> owned(static_cast<TUpThread*>(launch));
    owned->Execute();
    return 0;
}

DWORD TUpThread::Exec(const std::wstring& modeText) const {
    const std::wstring file = UpdaterPath();
    const std::wstring parameters = L"12 " + modeText;
    {
        ScopedSrwLock guard(launcherLock);
        if (CustomLauncher())
            return CustomLauncher()(fHWND, file, parameters);
    }
    SHELLEXECUTEINFOW launch{};
    launch.cbSize = sizeof launch;
    // No shell error boxes: what a failure means is decided below.
    launch.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    launch.hwnd = fHWND;
    launch.lpVerb = L"open";
    launch.lpFile = file.c_str();
    launch.lpParameters = parameters.c_str();
    launch.nShow = SW_SHOW;
    if (ShellExecuteExW(&launch))
        return 0;
    const DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

void TUpThread::Execute() {
    const wchar_t* modeText = ModeText(fMode);
    if (!modeText)
        return;
    if (fMode == umCheck && StartedWithInstallParameter())
        return;
    const DWORD error = Exec(modeText);
    if (error == 0)
        return;
    const DWORD attributes = GetFileAttributesW(UpdaterPath().c_str());
    const bool updaterExists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    switch (ReactionToFailedLaunch(modeText, updaterExists)) {
    case UpdaterLaunchFailure::EndWithMissingFileBox:
        MessageBoxW(nullptr, L"File not found: Updater.exe\r\nPlease reinstall program.", L"Error 412",
                    MB_ICONERROR | MB_TOPMOST);
        ExitProcess(0);
    case UpdaterLaunchFailure::ReasonBox:
        MessageBoxW(nullptr, (UpdaterLaunchFailedString + L"\r\n" + SystemErrorText(error)).c_str(),
                    UpdaterErrorCaptionString.c_str(), MB_ICONWARNING | MB_TOPMOST);
        return;
    case UpdaterLaunchFailure::Skip:
        return;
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
    UpdaterLauncher previous;
    {
        ScopedSrwLock guard(launcherLock);
        previous = std::exchange(CustomLauncher(), std::move(launcher));
    }
}
