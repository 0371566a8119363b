#include "app/SingleInstance.h"

#include <windows.h>

#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Unique.h"

namespace {
UniqueHandle instanceMutex;
}

bool ClaimSingleInstance() {
    const UniqueHandle existing(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, MutexNameString.c_str()));
    if (!existing && GetLastError() == ERROR_FILE_NOT_FOUND) {
        instanceMutex.reset(CreateMutexA(nullptr, FALSE, MutexNameString.c_str()));
        return true;
    }
    // The mutex exists, or cannot be opened (access denied, say): another instance runs.
    HWND running = FindWindowW(L"TMainForm", MainWindowCaptionString.c_str());
    PostMessageW(running, ShowTrayMenuMessage, 0, 0);
    return false;
}

void ReleaseSingleInstance() {
    instanceMutex.reset();
}
