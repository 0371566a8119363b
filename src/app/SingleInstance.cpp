#include "app/SingleInstance.h"

#include <windows.h>

#include "base/Messages.h"
#include "base/Texts.h"

namespace {
HANDLE instanceMutex = nullptr;
}

bool ClaimSingleInstance() {
    HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, MutexNameString.c_str());
    if (existing == nullptr && GetLastError() == ERROR_FILE_NOT_FOUND) {
        instanceMutex = CreateMutexA(nullptr, FALSE, MutexNameString.c_str());
        return true;
    }
    // The mutex exists, or cannot be opened (access denied, say): another instance runs.
    if (existing)
        CloseHandle(existing);
    HWND running = FindWindowW(L"TMainForm", MainWindowCaptionString.c_str());
    PostMessageW(running, ShowTrayMenuMessage, 0, 0);
    return false;
}

void ReleaseSingleInstance() {
    if (instanceMutex) {
        CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
}
