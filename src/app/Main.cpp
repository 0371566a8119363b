#include "app/Main.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/About.h"
#include "app/SingleInstance.h"
#include "base/Messages.h"
#include "base/Texts.h"
#include "capture/CaptureCountdown.h"
#include "capture/ScreenCropper.h"
#include "capture/StoredCaptureSettings.h"
#include "history/History.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/SnippingKeyClash.h"
#include "platform/Files.h"
#include "platform/FolderDialog.h"
#include "platform/Functions.h"
#include "platform/Resources.h"
#include "service/ServiceRequests.h"
#include "service/Viewer.h"
#include "settings/AutoStartManager.h"
#include "settings/SettingsStorage.h"
#include "settings/StorageLocation.h"
#include "updater/HelpAddress.h"
#include "updater/Updater.h"
#include "ResourceIds.h"
#include "platform/Foreground.h"

namespace {
constexpr UINT TrayIconMessage = WM_APP + 1;
constexpr UINT_PTR WatchdogTimerId = 1;
constexpr UINT WatchdogIntervalMs = 1000;
constexpr UINT_PTR TrayAnimationTimerId = 2;
constexpr UINT TrayAnimationIntervalMs = 100;
// While the history waits under a box the user has to answer, the end is tried again at this pace.
constexpr UINT_PTR ExitRetryTimerId = 3;
constexpr UINT ExitRetryIntervalMs = 100;

HICON LoadTrayIconImage(int id) {
    return LoadIconResource(id, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
}
} // namespace

TMainForm::TMainForm() {
    ClassOptions options;
    options.icon = LoadClassIconResource(IDI_GLIMMET);
    // A tool window is kept off the taskbar; the window itself is never shown.
    if (!Create(L"TMainForm", MainWindowCaptionString, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, options))
        return;

    trayIconImage.reset(LoadTrayIconImage(IDI_GLIMMET));
    trayBusyIconImage.reset(LoadTrayIconImage(IDI_GLIMMET_BUSY));
    trayIcon = std::make_unique<TrayIcon>(Handle(), TrayIconMessage);
    trayIcon->Show(trayIconImage.get(), ProductNameString);
    taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

    CheckUp();
    SettingsStorageBase::Initialize(ProgramKeyLocation().root, ProgramKeyLocation().path);
    SettingsStorageBase::GetUserString();
    // A company may point its clients at its own service; anything but an http or https address is ignored.
    serviceUrl = ChooseServiceBaseUrl(ReadServiceUrlSetting(), SiteUrlString);
    ReadStoredSettings();
    CleanTempFolder();
    SetTimer(Handle(), WatchdogTimerId, WatchdogIntervalMs, nullptr);
}

TMainForm::~TMainForm() {
    Destroy();
}

void TMainForm::ReadStoredSettings() {
    ApplyFileSaveLocation(static_cast<int>(DestinationOfStored(SettingsStorage::GetFileSaveLocation())));
    ApplyFileSaveExtension(static_cast<int>(FormatOfStored(SettingsStorage::GetFileSaveExtension())));

    menuModel.cameraSound = captureSettings.cameraSound = SettingsStorage::GetCameraSound();
    menuModel.resizeNeeded = captureSettings.resizeNeeded = SettingsStorage::GetResizeNeeded();
    menuModel.openFile = SettingsStorage::GetOpenFile();
    menuModel.autoStart = AutoStartManager::IsAutoStart();
    menuModel.SetInstantShot(SettingsStorage::GetInstantShot());

    ApplyJpegQuality(SettingsStorage::GetJPEGQuality());
    // -1, none chosen yet, is marked and used as 7 like any number the program does not know.
    const int storedCompression = SettingsStorage::GetPNGCompression();
    ApplyPngCompression(storedCompression == -1 ? -1 : PngCompressionOfStored(storedCompression));

    appDataPath = GetSpecialFolderPath(CSIDL_APPDATA) + L"\\" + ProductNameString;
    CreateDirectoryW(appDataPath.c_str(), nullptr);

    menuModel.clientAreaOnly = !SettingsStorage::GetNeedActiveWindowBoarder();
    menuModel.SetCaptureDelay(SettingsStorage::GetCaptureDelay());
}

void TMainForm::OnCreate() {
    screenCroper = std::make_unique<TScreenCroper>(appDataPath);
    captureCountdown = std::make_unique<CaptureCountdown>();
    history = std::make_unique<History>(serviceUrl, appDataPath, Handle(), static_cast<UploadFeedback&>(*this));
    viewerForm = std::make_unique<TViewerForm>(
        Handle(),
        [this](const std::wstring& imageId, const std::wstring& comment) {
            return history ? history->SendComment(imageId, comment) : RequestResult{};
        },
        [this](const std::wstring& imageId) { return history ? history->RequestEditLink(imageId) : RequestResult{}; });
    hotKeyManager = std::make_unique<HotKeyManager>(Handle());
    hotKeyManager->SetOverlayWindow(screenCroper->Handle());
    // Without hotkeys the program still runs from its tray menu; the watchdog's first check restarts it.
    if (!hotKeyManager->InitHandler() || !hotKeyManager->Hook())
        MessageBoxW(nullptr, HotKeyInitFailedString.c_str(), HotKeyInitErrorCaptionString.c_str(),
                    MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    OfferToFreePrintScreen(nullptr);
    ShowTrayBalloon(ReadyBalloonString);
    // Pictures that waited for the service go once the start is done, from the main loop.
    PostMessageW(Handle(), SendOutboxMessage, 0, 0);
}

void TMainForm::OnDestroy() {
    captureCountdown.reset();
    screenCroper.reset();
    history.reset();
    viewerForm.reset();
    if (hotKeyManager)
        hotKeyManager->Unhook();
    hotKeyManager.reset();
}

void TMainForm::ShowTrayBalloon(const std::wstring& text) {
    if (trayIcon)
        trayIcon->ShowBalloon(text);
}

void TMainForm::CleanTempFolder() {
    if (appDataPath.empty() || !DirectoryExists(appDataPath))
        return;
    for (const std::wstring& name : ListFiles(appDataPath))
        DeleteFileW((appDataPath + L"\\" + name).c_str());
}

void TMainForm::ApplyFileSaveLocation(int location) {
    captureSettings.destination = static_cast<CaptureDestination>(location);
    const int forcedFormat = menuModel.ApplyDestination(location);
    if (captureSettings.destination == CaptureDestination::UserFolder)
        captureSettings.userDirectory = SettingsStorage::GetUserDirectory();
    // The upload always sends JPEG and the clipboard takes a bitmap: their format item is chosen for the user.
    if (forcedFormat != TrayMenuModel::kNoMark)
        ChooseFormat(forcedFormat);
}

void TMainForm::ApplyFileSaveExtension(int extension) {
    captureSettings.format = static_cast<ImageFormat>(extension);
    menuModel.ApplyFormat(extension);
}

void TMainForm::ApplyJpegQuality(int quality) {
    captureSettings.jpegQuality = quality == 0 ? 95 : quality;
    SettingsStorage::SetJPEGQuality(captureSettings.jpegQuality);
    menuModel.MarkQuality(quality);
}

void TMainForm::ApplyPngCompression(int compression) {
    captureSettings.pngCompression = compression == -1 ? 7 : compression;
    SettingsStorage::SetPNGCompression(captureSettings.pngCompression);
    menuModel.MarkCompression(compression);
}

void TMainForm::ChooseFormat(int format) {
    SettingsStorage::SetFileSaveExtension(format);
    ApplyFileSaveExtension(format);
}

void TMainForm::ChooseDestination(int destination) {
    SettingsStorage::SetFileSaveLocation(destination);
    ApplyFileSaveLocation(destination);
}

void TMainForm::ChooseUserDirectory() {
    // Cancelling the folder dialog keeps a folder already in use; only a first choice that is cancelled falls back
    // to the desktop.
    const bool savingToAFolder = captureSettings.destination == CaptureDestination::UserFolder;
    int destination = static_cast<int>(CaptureDestination::UserFolder);
    SettingsStorage::SetFileSaveLocation(destination);
    std::wstring folder = PickFolder(Handle(), SelectFolderTitleString);
    if (!folder.empty()) {
        SettingsStorage::SetUserDirectory(folder);
    } else if (!savingToAFolder) {
        destination = static_cast<int>(CaptureDestination::Desktop);
        SettingsStorage::SetFileSaveLocation(destination);
    }
    ApplyFileSaveLocation(destination);
}

void TMainForm::OpenSaveFolder() {
    if (!screenCroper)
        return;
    // The folder comes from the registry: open it only as the folder it claims to be.
    std::wstring folder = screenCroper->GetSaveFolder(captureSettings);
    if (!folder.empty() && DirectoryExists(folder))
        ShellExecuteW(Handle(), L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {
// Counts a capture while it is on the stack, whichever way it returns.
class CaptureOnTheStack {
public:
    explicit CaptureOnTheStack(int& count) : count_(count) { ++count_; }
    ~CaptureOnTheStack() { --count_; }
    CaptureOnTheStack(const CaptureOnTheStack&) = delete;
    CaptureOnTheStack& operator=(const CaptureOnTheStack&) = delete;

private:
    int& count_;
};
} // namespace

void TMainForm::TakeRegionShot() {
    if (!screenCroper)
        return;
    if (captureCountdown && captureCountdown->IsRunning()) {
        // PrintScreen during the countdown calls the delayed shot off.
        captureCountdown->Cancel();
        return;
    }
    if (screenCroper->IsStoring())
        return; // the last picture is still being written: dropped, as a request before the re-arm is
    if (screenCroper->IsShowing()) {
        // A second request ends the running capture, which then stores the whole frozen desktop.
        (void)screenCroper->CaptureRegion(captureSettings, menuModel.instantShot);
        return;
    }
    if (!captureReady)
        return;
    if (uploadInProgress) {
        ShowTrayBalloon(UploadInProgressString);
        return;
    }
    captureReady = false;
    CaptureOnTheStack running(capturesRunning);
    const CaptureResult result = screenCroper->CaptureRegion(captureSettings, menuModel.instantShot);
    if (result.desktopInsteadOfMissingFolder)
        OnSaveFolderMissing();
    if (captureSettings.destination != CaptureDestination::Clipboard && result.path.empty())
        return;
    HandOff(result.path);
}

void TMainForm::TakeDelayedShot() {
    if (!captureCountdown || (screenCroper && screenCroper->IsShowing()))
        return;
    captureCountdown->Start(menuModel.captureDelay, Handle(), HotKeyActionMessage, RegionShotAction);
}

void TMainForm::TakeActiveWindowShot() {
    if (!screenCroper)
        return;
    if (screenCroper->IsStoring()) {
        // Taken once the picture being written is handed off, in the order they were asked for.
        ++activeWindowShotsWaiting;
        return;
    }
    CaptureOnTheStack running(capturesRunning);
    const CaptureResult result = screenCroper->CaptureActiveWindow(captureSettings, !menuModel.clientAreaOnly);
    if (result.desktopInsteadOfMissingFolder)
        OnSaveFolderMissing();
    if (result.path.empty())
        return;
    HandOff(result.path);
}

void TMainForm::HandOff(const std::wstring& path) {
    switch (captureSettings.destination) {
    case CaptureDestination::Desktop:
    case CaptureDestination::UserFolder:
        if (menuModel.openFile)
            ShellExecuteW(Handle(), L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        break;
    case CaptureDestination::Upload:
        if (history)
            history->UploadPicture(path);
        break;
    default: // the clipboard needs nothing more
        break;
    }
}

bool TMainForm::SetUploadInProgress(bool inProgress) {
    const bool previous = uploadInProgress;
    uploadInProgress = inProgress;
    return previous;
}

void TMainForm::ShowUploadResult(const std::wstring& link) {
    if (!menuModel.instantShot && viewerForm)
        viewerForm->ShowUploadResult(link);
}

void TMainForm::ShowNotice(const std::wstring& text) {
    ShowTrayBalloon(text);
}

void TMainForm::StartUploadAnimation() {
    if (uploadAnimations++ > 0 || !trayIcon)
        return;
    busyFrameShown = true;
    trayIcon->SetIcon(trayBusyIconImage.get());
    SetTimer(Handle(), TrayAnimationTimerId, TrayAnimationIntervalMs, nullptr);
}

void TMainForm::StopUploadAnimation() {
    if (uploadAnimations == 0 || --uploadAnimations > 0 || !trayIcon)
        return;
    KillTimer(Handle(), TrayAnimationTimerId);
    busyFrameShown = false;
    trayIcon->SetIcon(trayIconImage.get());
}

void TMainForm::AnimateTrayIcon() {
    if (uploadAnimations == 0 || !trayIcon)
        return;
    busyFrameShown = !busyFrameShown;
    trayIcon->SetIcon(busyFrameShown ? trayBusyIconImage.get() : trayIconImage.get());
}

void TMainForm::OnSaveFolderMissing() {
    ChooseDestination(static_cast<int>(CaptureDestination::Desktop));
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
    case SendOutboxMessage:
        if (history)
            history->SendOutbox();
        return 0;
    case TrayIconMessage:
        trayIconMessage(lParam);
        return 0;
    case WM_TIMER:
        if (wParam == WatchdogTimerId)
            TimerTimer();
        else if (wParam == TrayAnimationTimerId)
            AnimateTrayIcon();
        else if (wParam == ExitRetryTimerId) {
            KillTimer(Handle(), ExitRetryTimerId);
            PostMessageW(Handle(), exitRetryMessage, 0, 0);
        }
        return 0;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    case WM_CLOSE:
        if (DeferExitWhileBusy(WM_CLOSE))
            return 0;
        return Window::HandleMessage(message, wParam, lParam);
    case WM_DESTROY:
        KillTimer(Handle(), WatchdogTimerId);
        KillTimer(Handle(), TrayAnimationTimerId);
        KillTimer(Handle(), ExitRetryTimerId);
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
    if (DeferExitWhileBusy(ExitRequestMessage))
        return;
    OnDestroy();
    PostQuitMessage(0);
}

namespace {
BOOL CALLBACK DismissMessageBox(HWND window, LPARAM) {
    wchar_t className[16] = {};
    if (GetClassNameW(window, className, 16) && std::wstring(className) == L"#32770" && IsWindowVisible(window))
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}
} // namespace

bool TMainForm::DeferExitWhileBusy(UINT retryMessage) {
    auto retrySoon = [&] { PostMessageW(Handle(), retryMessage, 0, 0); };
    auto retryLater = [&] {
        exitRetryMessage = retryMessage;
        SetTimer(Handle(), ExitRetryTimerId, ExitRetryIntervalMs, nullptr);
    };
    if (screenCroper && screenCroper->IsShowing()) {
        // The overlay's modal loop is still on the stack: end it first and release everything once it has returned.
        screenCroper->CancelCapture();
        retrySoon();
        return true;
    }
    if (hotKeyManager && hotKeyManager->IsEditorOpen()) {
        hotKeyManager->CloseEditor();
        retrySoon();
        return true;
    }
    if (history && history->RequestsRunning()) {
        // A waiting service request ends at once, without a box.
        history->CancelRequests();
        retrySoon();
        return true;
    }
    if (history && history->Busy()) {
        // A history action under a box or the comment dialog may take the user a while.
        history->CancelRequests();
        retryLater();
        return true;
    }
    if (capturesRunning > 0) {
        // The capture flow is past its overlay and its upload, under a box of its own (the clipboard refused the
        // picture, say): the box is answered for the user and the end comes once the flow has returned.
        EnumThreadWindows(GetCurrentThreadId(), &DismissMessageBox, 0);
        retryLater();
        return true;
    }
    return false;
}

void TMainForm::OnHotKeyActionMessage(WPARAM action) {
    if (action != WatchdogTickAction && viewerForm && viewerForm->IsShowing())
        viewerForm->Close();
    switch (action) {
    case RegionShotAction:
        TakeRegionShot();
        break;
    case ActiveWindowShotAction:
        TakeActiveWindowShot();
        break;
    case CancelShotAction:
        if (captureCountdown)
            captureCountdown->Cancel();
        if (screenCroper)
            screenCroper->CancelCaptureByKey();
        break;
    default:
        break;
    }
    if (activeWindowShotsWaiting > 0 && capturesRunning == 0) {
        --activeWindowShotsWaiting;
        PostMessageW(Handle(), HotKeyActionMessage, ActiveWindowShotAction, 0);
    }
}

void TMainForm::OnLinkCopiedMessage() {
    ShowTrayBalloon(LinkInClipboardString);
}

void TMainForm::TimerTimer() {
    // A hook the system dropped is replaced; when that fails, a fresh instance takes over, unless restarts did not
    // help already: then the program stays without hotkeys and says so once.
    if (watchdog.Tick(captureReady) && hotKeyManager && !hotKeyManager->GaveUp() && !ReinstallHook(*hotKeyManager)) {
        if (hotKeyManager->MayRestartForHook())
            Restart();
        else
            ShowTrayBalloon(HotKeysGivenUpString);
    }
    captureReady = true;
    PostMessageW(Handle(), HotKeyActionMessage, WatchdogTickAction, 0);
}

void TMainForm::trayIconClick() {
    if (history)
        history->ShowHistory();
}

void TMainForm::openHistorySkinMenuItemClick() {
    if (history)
        history->ShowHistory();
}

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
    if (id >= FormatCommandBase && id < FormatCommandBase + 3) {
        ChooseFormat(id - FormatCommandBase);
    } else if (id >= DestinationCommandBase && id < DestinationCommandBase + 4) {
        int destination = id - DestinationCommandBase;
        if (destination == 2)
            ChooseUserDirectory();
        else
            ChooseDestination(destination);
    } else if (id >= QualityCommandBase + 5 && id <= QualityCommandBase + 100) {
        ApplyJpegQuality(id - QualityCommandBase);
    } else if (id >= CompressionCommandBase && id <= CompressionCommandBase + 9) {
        ApplyPngCompression(id - CompressionCommandBase);
    } else if (id == CaptureDelayCommandBase + 3 || id == CaptureDelayCommandBase + 5 ||
               id == CaptureDelayCommandBase + 10) {
        menuModel.SetCaptureDelay(id - CaptureDelayCommandBase);
        SettingsStorage::SetCaptureDelay(menuModel.captureDelay);
    }
    switch (id) {
    case TakeScreenShotCommand:
        TakeRegionShot();
        break;
    case DelayedShotCommand:
        TakeDelayedShot();
        break;
    case OpenHistoryCommand:
        openHistorySkinMenuItemClick();
        break;
    case OpenSaveFolderCommand:
        OpenSaveFolder();
        break;
    case OpenOutboxCommand:
        if (history)
            history->OpenOutboxFolder();
        break;
    case CameraSoundCommand:
        menuModel.cameraSound = captureSettings.cameraSound = !menuModel.cameraSound;
        SettingsStorage::SetCameraSound(menuModel.cameraSound);
        break;
    case ResizeNeededCommand:
        menuModel.resizeNeeded = captureSettings.resizeNeeded = !menuModel.resizeNeeded;
        SettingsStorage::SetResizeNeeded(menuModel.resizeNeeded);
        break;
    case OpenFileCommand:
        menuModel.openFile = !menuModel.openFile;
        SettingsStorage::SetOpenFile(menuModel.openFile);
        break;
    case AutoStartCommand:
        menuModel.autoStart = !menuModel.autoStart;
        AutoStartManager::SetAutoStart(menuModel.autoStart);
        break;
    case InstantShotCommand:
        menuModel.SetInstantShot(!menuModel.instantShot);
        SettingsStorage::SetInstantShot(menuModel.instantShot);
        break;
    case ClientAreaCommand:
        menuModel.clientAreaOnly = !menuModel.clientAreaOnly;
        SettingsStorage::SetNeedActiveWindowBoarder(!menuModel.clientAreaOnly);
        break;
    case SetHotKeyCommand:
        if (hotKeyManager)
            hotKeyManager->EditHotKeys();
        break;
    case AboutCommand:
        if (aboutForm)
            aboutForm->ShowAbout();
        break;
    case ApplicationUpdateCommand:
        ForceCheckUp(Handle());
        break;
    case SupportCommand:
        SupportUp();
        break;
    case FaqCommand:
        // The identity text as GetUserString stores it at this moment.
        HelpUp(BuildHelpAddress(serviceUrl, SettingsStorageBase::GetUserString()));
        break;
    case CloseCommand:
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    return 0;
}

void TMainForm::PopupTrayMenu(POINT at, UINT alignment) {
    menuModel.outboxCount = history ? history->OutboxCount() : 0;
    UniqueMenu menu = trayMenu.Build(menuModel);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    BringToForeground(Handle());
    TrackPopupMenuEx(menu.get(), alignment | TPM_RIGHTBUTTON, at.x, at.y, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

void TMainForm::Restart() {
    // The replacement must find the mutex free, or it would take itself for a second start and quit.
    ReleaseSingleInstance();
    std::wstring executable = GetExecutablePath();
    ShellExecuteW(Handle(), L"open", executable.c_str(), L"", L"", SW_SHOWNORMAL);
    PostQuitMessage(0);
}
