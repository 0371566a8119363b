#include "app/Main.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/Functions.h"
#include "app/Messages.h"
#include "app/Texts.h"
#include "app/SingleInstance.h"
#include "settings/AutoStartManager.h"
#include "settings/SettingsStorage.h"
#include "ResourceIds.h"

namespace {
constexpr UINT TrayIconMessage = WM_APP + 1;
constexpr UINT_PTR WatchdogTimerId = 1;
constexpr UINT WatchdogIntervalMs = 1000;

enum MenuCommand : WORD {
    CloseCommand = 100,
};

HICON LoadTrayIconImage() {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_GLIMMET), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}
} // namespace

TMainForm::TMainForm() {
    uploadUrl = SiteUrlString + L"/upload/";
    ClassOptions options;
    options.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_GLIMMET));
    // A tool window is kept off the taskbar; the window itself is never shown.
    if (!Create(L"TMainForm", MainWindowCaptionString, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, options))
        return;

    trayIconImage.reset(LoadTrayIconImage());
    trayIcon = std::make_unique<TrayIcon>(Handle(), TrayIconMessage);
    trayIcon->Show(trayIconImage.get(), ProductNameString);
    taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

    skinPopupMenu.reset(CreatePopupMenu());
    AppendMenuW(skinPopupMenu.get(), MF_STRING, CloseCommand, CloseMenuString.c_str());

    SettingsStorageBase::Initialize(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + ProductNameString);
    SettingsStorageBase::GetUserString();
    ReadStoredSettings();
    CleanTempFolder();
    SetTimer(Handle(), WatchdogTimerId, WatchdogIntervalMs, nullptr);
}

TMainForm::~TMainForm() { Destroy(); }

void TMainForm::ReadStoredSettings() {
    fileSaveLocation = SettingsStorage::GetFileSaveLocation();
    ApplyFileSaveLocation(fileSaveLocation);
    fileSaveExtension = SettingsStorage::GetFileSaveExtension();
    ApplyFileSaveExtension(fileSaveExtension);

    marks.cameraSound = SettingsStorage::GetCameraSound();
    marks.resizeNeeded = SettingsStorage::GetResizeNeeded();
    marks.openFile = SettingsStorage::GetOpenFile();
    marks.autoStart = AutoStartManager::IsAutoStart();
    marks.instantShot = SettingsStorage::GetInstantShot();
    marks.resizeNeededEnabled = !marks.instantShot;

    ApplyJpegQuality(SettingsStorage::GetJPEGQuality());
    ApplyPngCompression(SettingsStorage::GetPNGCompression());

    desktopPath = GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    appDataPath = GetSpecialFolderPath(CSIDL_APPDATA) + L"\\" + ProductNameString;
    CreateDirectoryW(appDataPath.c_str(), nullptr);

    marks.clientAreaOnly = !SettingsStorage::GetNeedActiveWindowBoarder();
}

void TMainForm::OnCreate() { ShowTrayBalloon(ReadyBalloonString); }

void TMainForm::OnDestroy() {}

void TMainForm::ShowTrayBalloon(const std::wstring& text) {
    if (trayIcon)
        trayIcon->ShowBalloon(text);
}

void TMainForm::CleanTempFolder() {
    DWORD attributes = GetFileAttributesW(appDataPath.c_str());
    if (appDataPath.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW((appDataPath + L"\\*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return;
    UniqueFind search(found);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((appDataPath + L"\\" + entry.cFileName).c_str());
    } while (FindNextFileW(search.get(), &entry));
}

void TMainForm::ApplyFileSaveLocation(int location) {
    switch (location) {
    case 0: // upload always sends JPEG
        fileSaveExtension = 0;
        SettingsStorage::SetFileSaveExtension(fileSaveExtension);
        ApplyFileSaveExtension(fileSaveExtension);
        break;
    case 2:
        userDirectory = SettingsStorage::GetUserDirectory();
        break;
    case 3: // the clipboard takes a bitmap
        fileSaveExtension = 2;
        SettingsStorage::SetFileSaveExtension(fileSaveExtension);
        ApplyFileSaveExtension(fileSaveExtension);
        break;
    default:
        break;
    }
}

void TMainForm::ApplyFileSaveExtension(int) {}

void TMainForm::ApplyJpegQuality(int quality) {
    jpegQuality = quality == 0 ? 95 : quality;
    SettingsStorage::SetJPEGQuality(jpegQuality);
}

void TMainForm::ApplyPngCompression(int compression) {
    pngCompression = compression == -1 ? 7 : compression;
    SettingsStorage::SetPNGCompression(pngCompression);
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case ShowTrayMenuMessage:
        OnShowTrayMenuMessage();
        return 0;
    case ExitRequestMessage:
        OnExitRequestMessage();
        return 0;
    case HotKeyActionMessage:
        OnHotKeyActionMessage(wParam);
        return 0;
    case LinkCopiedMessage:
        OnLinkCopiedMessage();
        return 0;
    case TrayIconMessage:
        trayIconMessage(lParam);
        return 0;
    case WM_TIMER:
        if (wParam == WatchdogTimerId)
            TimerTimer();
        return 0;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    case WM_DESTROY:
        KillTimer(Handle(), WatchdogTimerId);
        OnDestroy();
        if (trayIcon)
            trayIcon->Remove();
        PostQuitMessage(0);
        return 0;
    default:
        if (message == taskbarCreatedMessage && taskbarCreatedMessage != 0) {
            if (trayIcon)
                trayIcon->Restore();
            return 0;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }
}

void TMainForm::OnShowTrayMenuMessage() {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // The menu opens at the corner next to the taskbar: bottom right, or top right when the taskbar is at the top.
    if (workArea.top == 0)
        PopupTrayMenu(POINT{workArea.right, workArea.bottom}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
    else
        PopupTrayMenu(POINT{workArea.right, workArea.top}, TPM_RIGHTALIGN | TPM_TOPALIGN);
}

void TMainForm::OnExitRequestMessage() {
    OnDestroy();
    PostQuitMessage(0);
}

void TMainForm::OnHotKeyActionMessage(WPARAM) {}

void TMainForm::OnLinkCopiedMessage() { ShowTrayBalloon(LinkInClipboardString); }

void TMainForm::TimerTimer() {
    if (watchdog.Tick(captureReady)) {
        // The hook re-installation joins here with the hotkey manager.
    }
    captureReady = true;
    PostMessageW(Handle(), HotKeyActionMessage, WatchdogTickAction, 0);
}

void TMainForm::trayIconClick() {}

void TMainForm::trayIconMessage(LPARAM mouseMessage) {
    switch (LOWORD(mouseMessage)) {
    case WM_LBUTTONUP:
        trayIconClick();
        break;
    case WM_RBUTTONUP: {
        POINT cursor{};
        GetCursorPos(&cursor);
        PopupTrayMenu(cursor, TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
        break;
    }
    default:
        break;
    }
}

LRESULT TMainForm::OnCommand(WORD id) {
    if (id == CloseCommand)
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return 0;
}

void TMainForm::PopupTrayMenu(POINT at, UINT alignment) {
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(Handle());
    TrackPopupMenuEx(skinPopupMenu.get(), alignment | TPM_RIGHTBUTTON, at.x, at.y, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TMainForm::Restart() {
    // The replacement must find the mutex free, or it would take itself for a second start and quit.
    ReleaseSingleInstance();
    std::wstring executable = GetExecutablePath();
    ShellExecuteW(Handle(), L"open", executable.c_str(), L"", L"", SW_SHOWNORMAL);
    PostQuitMessage(0);
}
