// The MSI's custom action that ends every running Glimmet before its files are replaced or removed, the way the NSIS
// setup does: it posts the program's exit message to its main window and waits for its process. Built into a small
// DLL by tools/release/build-msi.sh and carried in the package's Binary table; Windows Installer calls
// EndRunningProgram by name.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

namespace {

// The program's main window, by class and caption: other programs may well name a window class "TMainForm".
constexpr wchar_t kMainWindowClass[] = L"TMainForm";
constexpr wchar_t kMainWindowCaption[] = L"Glimmet: программа для создания снимков экрана";
// The program's ExitRequestMessage: it releases what it holds and ends.
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kProcessWaitMs = 15000;
constexpr DWORD kWindowWaitMs = 15000;
constexpr DWORD kWindowPollMs = 100;
// More rounds than any user runs programs: a window that keeps coming back is a program that does not end.
constexpr int kMaxRounds = 8;

// Asks the user to close the program; without a user interface (/qn) the answer is 0, which counts as "cancel".
bool UserRetries(MSIHANDLE install) {
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, L"Glimmet не завершается. Закройте программу и нажмите «Повторить».");
    const INSTALLMESSAGE kind = static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_USER | MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    return MsiProcessMessage(install, kind, record) == IDRETRY;
}

void Log(MSIHANDLE install, const wchar_t* text) {
    PMSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, text);
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
}

// Waits for a window whose process could not be opened (another user's) to go away.
void WaitForWindowToGo(HWND window) {
    for (DWORD waited = 0; waited < kWindowWaitMs && IsWindow(window); waited += kWindowPollMs)
        Sleep(kWindowPollMs);
}

// Ends one program by its main window; false when it is still running and the user does not retry.
bool EndProgram(MSIHANDLE install, HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(window, kExitRequestMessage, 0, 0);
    if (!process) {
        // No handle to wait on: a window that stays is found again in the next round.
        WaitForWindowToGo(window);
        return true;
    }
    bool ended = WaitForSingleObject(process, kProcessWaitMs) == WAIT_OBJECT_0;
    while (!ended && UserRetries(install))
        ended = WaitForSingleObject(process, kProcessWaitMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

} // namespace

extern "C" __declspec(dllexport) UINT __stdcall EndRunningProgram(MSIHANDLE install) {
    for (int round = 0; round < kMaxRounds; ++round) {
        HWND window = FindWindowW(kMainWindowClass, kMainWindowCaption);
        if (!window)
            return ERROR_SUCCESS;
        if (!EndProgram(install, window))
            break;
    }
    Log(install, L"Glimmet всё ещё работает; установка прервана.");
    return ERROR_INSTALL_FAILURE;
}
