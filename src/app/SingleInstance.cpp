#include "app/SingleInstance.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <memory>

#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Functions.h"
#include "platform/Unique.h"

#include <utility>

namespace {
UniqueHandle instanceMutex;
}

bool ClaimSingleInstance() {
    // Creating is the test: two starts in the same instant both find no mutex to open, but only one creates it.
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, MutexNameString.c_str()));
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
        instanceMutex = std::move(mutex);
        return true;
    }
    // The mutex exists, or cannot be opened (access denied, say): another instance runs.
    HWND running = FindWindowW(L"TMainForm", MainWindowCaptionString.c_str());
    // This start came from the user and may take the foreground; it hands that right on, so that the running
    // instance's menu comes to the front instead of flashing in the taskbar.
    DWORD runningPid = 0;
    if (running && GetWindowThreadProcessId(running, &runningPid))
        AllowSetForegroundWindow(runningPid);
    PostMessageW(running, ShowTrayMenuMessage, 0, 0);
    return false;
}

namespace {
// A replacement's command line: the option, then the number of an inherited handle of the process it replaces.
constexpr wchar_t kWaitForOption[] = L"/waitfor:";
constexpr DWORD kPredecessorWaitMs = 60000;
} // namespace

bool StartSuccessor() {
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
        return false;
    UniqueHandle inherited(self);
    const std::wstring executable = GetExecutablePath();
    std::wstring commandLine =
        L"\"" + executable + L"\" " + kWaitForOption + std::to_wstring(reinterpret_cast<std::uintptr_t>(self));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

void WaitForPredecessor() {
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!arguments)
        return;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = arguments.get()[i];
        if (argument.compare(0, wcslen(kWaitForOption), kWaitForOption) != 0)
            continue;
        wchar_t* end = nullptr;
        const unsigned long value = wcstoul(argument.c_str() + wcslen(kWaitForOption), &end, 10);
        const HANDLE predecessor = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
        // Only a process handle is waited for and closed: the number comes from a command line anyone can write.
        if (value == 0 || *end != L'\0' || GetProcessId(predecessor) == 0)
            return;
        WaitForSingleObject(predecessor, kPredecessorWaitMs);
        CloseHandle(predecessor);
        return;
    }
}
