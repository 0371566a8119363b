#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Launches of the separate updater program beside the executable ("Updater.exe", started with "12 " + a mode), each
// on a short-lived thread of its own so that nothing here waits for it; and the opener of the online help page.

enum TUpMode { umCheck, umForce, umSupport, umDelete, umSite };

// One launch: the thread starts at construction and releases its object when the launch is done.
class TUpThread {
public:
    static void Start(TUpMode mode, HWND parent);

private:
    TUpThread(TUpMode mode, HWND parent) : fMode(mode), fHWND(parent) {}
    static DWORD WINAPI Run(LPVOID launch);
    void Execute();
    DWORD Exec(const std::wstring& modeText) const; // 0 when the updater started, else the Win32 error

    TUpMode fMode;
    HWND fHWND;
};

// The start-up check; ends the process after the "Error 412" box when the updater is missing, and carries on
// quietly when it is there but does not start (UpdaterLaunch.h).
void CheckUp();
void ForceCheckUp(HWND parent);
void SupportUp();
void Uninstall();
// Opens the address with the shell at once, on the calling thread. Only an http or https address opens.
void HelpUp(const std::wstring& address);

// Replaces the shell launch of the updater (tests record it instead); an empty function restores it. The launcher
// gets the parent window, the updater's path and the parameters, and returns 0 for a launch or the Win32 error.
using UpdaterLauncher = std::function<DWORD(HWND parent, const std::wstring& file, const std::wstring& parameters)>;
void SetUpdaterLauncher(UpdaterLauncher launcher);
