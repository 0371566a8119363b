#include "app/SingleInstance.h"

#include <windows.h>

#include "base/Messages.h"
#include "base/Texts.h"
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

void ReleaseSingleInstance() {
    instanceMutex.reset();
}
