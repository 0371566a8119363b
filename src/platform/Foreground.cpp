#include "platform/Foreground.h"

bool BringToForeground(HWND window) {
    if (!window)
        return false;
    if (SetForegroundWindow(window) && GetForegroundWindow() == window)
        return true;
    HWND foreground = GetForegroundWindow();
    const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD thisThread = GetCurrentThreadId();
    const bool attached =
        foregroundThread && foregroundThread != thisThread && AttachThreadInput(thisThread, foregroundThread, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached)
        AttachThreadInput(thisThread, foregroundThread, FALSE);
    return GetForegroundWindow() == window;
}
