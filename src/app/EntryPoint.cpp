#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/About.h"
#include "app/Main.h"
#include "app/SingleInstance.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Every DLL loaded from here on comes from System32: the delay-loaded system DLLs, and whatever the system loads
    // on our behalf by name. HOOKPROC.DLL, an import the loader resolved before this line, is the one DLL taken from
    // the program's folder (the application folder is not added: it is where a planted DLL would lie).
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    WaitForPredecessor();
    if (!ClaimSingleInstance())
        return 0;

    // The folder picker is a COM object of the shell.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LINK_CLASS | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    int result = 0;
    {
        TMainForm mainForm;
        if (!mainForm.Handle())
            return 0;
        mainForm.OnCreate();
        TAboutForm aboutForm(mainForm.ServiceUrl());
        mainForm.SetAboutForm(&aboutForm);

        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        mainForm.SetAboutForm(nullptr);
    }
    CoUninitialize();
    return result;
}
