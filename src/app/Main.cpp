#include "app/Main.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "app/About.h"
#include "app/BackgroundResend.h"
#include "app/HookWatchdog.h"
#include "app/Shutdown.h"
#include "app/SingleInstance.h"
#include "app/TrayAnimation.h"
#include "base/Messages.h"
#include "base/Texts.h"
#include "history/History.h"
#include "history/Outbox.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/SnippingKeyClash.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/FolderDialog.h"
#include "platform/Foreground.h"
#include "platform/Functions.h"
#include "platform/MessageBoxes.h"
#include "platform/MessagePump.h"
#include "platform/Resources.h"
#include "platform/Utils.h"
#include "service/ServiceConnection.h"
#include "service/ServiceRequests.h"
#include "app/Viewer.h"
#include "settings/Policies.h"
#include "settings/SettingsStorage.h"
#include "settings/StorageLocation.h"
#include "updater/HelpAddress.h"
#include "updater/Updater.h"
#include "ResourceIds.h"

namespace {
constexpr UINT TrayIconMessage = WM_APP + 1;
// While the history waits under a box the user has to answer, the end is tried again at this pace.
constexpr UINT_PTR ExitRetryTimerId = 3;
constexpr UINT ExitRetryIntervalMs = 100;
// At the end of the session a picture being written gets this long to reach the outbox.
constexpr DWORD EndSessionWriteWaitMs = 4000;
} // namespace

TMainForm::TMainForm() {
    ClassOptions options;
    options.icon = LoadClassIconResource(IDI_GLIMMET);
    // A tool window is kept off the taskbar; the window itself is never shown.
    if (!Create(L"TMainForm", MainWindowCaptionString, WS_POPUP, WS_EX_TOOLWINDOW, nullptr, options))
        return;

    trayIcon = std::make_unique<TrayIcon>(Handle(), TrayIconMessage);
    trayAnimation = std::make_unique<TrayAnimation>(Handle(), *trayIcon);
    trayIcon->Show(trayAnimation->StillFrame(), ProductNameString);
    taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

    policies = ReadPolicies();
    if (!policies.disableUpdateCheck)
        CheckUp();
    SettingsStorageBase::Initialize(ProgramKeyLocation().root, ProgramKeyLocation().path);
    SettingsStorageBase::GetUserString();
    // A company may point its clients at its own service; anything but an http or https address is ignored.
    serviceUrl = ChooseServiceBaseUrl(ReadServiceUrlSetting(), SiteUrlString);
    choices.Read(policies);
    appDataPath = GetSpecialFolderPath(CSIDL_APPDATA) + L"\\" + ProductNameString;
    CreateDirectoryW(appDataPath.c_str(), nullptr);
    outboxPath = appDataPath + L"\\Outbox";
    CreateDirectoryW(outboxPath.c_str(), nullptr);
    CleanTempFolder();
    watchdog = std::make_unique<HookWatchdog>(Handle());
}

TMainForm::~TMainForm() {
    Destroy();
}

void TMainForm::OnCreate() {
    // A picture for the upload is written straight into the outbox: it is there before its first pass.
    captureFlow = std::make_unique<CaptureFlow>(Handle(), outboxPath, choices, static_cast<CaptureFlowOwner&>(*this),
                                                shotReadiness);
    textReading =
        std::make_unique<TextReading>(Handle(), ModelFolderBesideProgram(), static_cast<TextReadingOwner&>(*this));
    service = std::make_unique<ServiceConnection>(serviceUrl);
    outbox = std::make_unique<Outbox>(outboxPath, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
    resends = std::make_unique<BackgroundResend>(Handle(), serviceUrl);
    history = std::make_unique<History>(serviceUrl, appDataPath, Handle(), *service);
    if (policies.historyLimit > 0)
        history->KeepAtMost(policies.historyLimit);
    uploadFlow =
        std::make_unique<UploadFlow>(service->Client(), service->Identity(), *outbox, *history,
                                     static_cast<UploadProgress&>(*this), static_cast<UploadPrompts&>(*this), *resends);
    viewerForm = std::make_unique<TViewerForm>(
        Handle(),
        [this](const std::wstring& imageId, const std::wstring& comment) {
            return history ? history->SendComment(imageId, comment) : RequestResult{};
        },
        [this](const std::wstring& imageId) { return history ? history->RequestEditLink(imageId) : RequestResult{}; });
    hotKeyManager = std::make_unique<HotKeyManager>(Handle());
    hotKeyManager->SetOverlayWindow(captureFlow->OverlayWindow());
    hotKeyManager->SetCaptureStatusWindow(captureFlow->ScrollStatusWindow());
    hotKeyManager->SetShotReadiness(&shotReadiness, captureFlow->CountdownWindow());
    // Without hotkeys the program still runs from its tray menu; the watchdog's first check restarts it.
    if (!hotKeyManager->InitHandlerAndHook())
        ShowMessageBox(nullptr, HotKeyInitFailedString, HotKeyInitErrorCaptionString,
                       MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    OfferToFreePrintScreen(nullptr);
    ShowTrayBalloon(ReadyBalloonString);
    // Pictures that waited for the service go once the start is done, from the main loop, in the background.
    PostMessageW(Handle(), SendOutboxMessage, 0, 0);
}

void TMainForm::OnDestroy() {
    captureFlow.reset();
    textReading.reset(); // a reading is cancelled and waited for
    uploadFlow.reset();
    resends.reset();
    history.reset();
    outbox.reset();
    service.reset();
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

void TMainForm::UploadPicture(const std::wstring& path) {
    if (uploadFlow)
        (void)uploadFlow->UploadPicture(path);
}

void TMainForm::ReadText(GreyImage picture) {
    if (textReading)
        (void)textReading->Start(std::move(picture), choices.TextLanguage());
}

bool TMainForm::SetUploadInProgress(bool inProgress) {
    const bool previous = uploadInProgress;
    uploadInProgress = inProgress;
    shotReadiness.SetUploading(inProgress);
    return previous;
}

void TMainForm::ShowUploadResult(const std::wstring& link) {
    if (!choices.InstantShot() && viewerForm)
        viewerForm->ShowUploadResult(link);
}

void TMainForm::ShowNotice(const std::wstring& text) {
    ShowTrayBalloon(text);
}

void TMainForm::ShowWarning(const std::wstring& caption, const std::wstring& text) {
    ShowServiceWarning(caption, text);
}

void TMainForm::StartUploadAnimation() {
    if (trayAnimation)
        trayAnimation->Start();
}

void TMainForm::StopUploadAnimation() {
    if (trayAnimation)
        trayAnimation->Stop();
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
        OnHotKeyActionMessage(wParam, lParam);
        return 0;
    case LinkCopiedMessage:
        OnLinkCopiedMessage();
        return 0;
    case SendOutboxMessage:
        if (uploadFlow)
            uploadFlow->SendOutbox();
        return 0;
    case TextReadMessage:
        if (textReading)
            textReading->OnReadingDone();
        return 0;
    case ResendAnsweredMessage:
        OnResendAnswered(wParam);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE; // the session may end: the outbox already holds every picture not yet uploaded
    case WM_ENDSESSION:
        if (wParam)
            OnEndSession();
        return 0;
    case TrayIconMessage:
        trayIconMessage(lParam);
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    case WM_CLOSE:
        if (DeferExitWhileBusy(WM_CLOSE))
            return 0;
        return Window::HandleMessage(message, wParam, lParam);
    case WM_DESTROY:
        KillTimer(Handle(), HookWatchdog::kTimerId);
        KillTimer(Handle(), TrayAnimation::kTimerId);
        KillTimer(Handle(), ExitRetryTimerId);
        KillTimer(Handle(), BackgroundResend::kTimerId);
        OnDestroy();
        if (trayIcon)
            trayIcon->Remove();
        PostQuitMessage(0);
        return 0;
    default:
        if (message == taskbarCreatedMessage && taskbarCreatedMessage != 0) {
            OnTaskbarCreated();
            return 0;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }
}

void TMainForm::OnTimer(UINT_PTR id) {
    if (id == HookWatchdog::kTimerId) {
        TimerTimer();
    } else if (id == TrayAnimation::kTimerId) {
        if (trayAnimation)
            trayAnimation->OnTimer();
    } else if (id == BackgroundResend::kTimerId) {
        KillTimer(Handle(), BackgroundResend::kTimerId);
        if (uploadFlow)
            uploadFlow->BackOffEnded();
    } else if (id == ExitRetryTimerId) {
        KillTimer(Handle(), ExitRetryTimerId);
        PostMessageW(Handle(), exitRetryMessage, 0, 0);
    }
}

void TMainForm::OnResendAnswered(WPARAM passNumber) {
    if (!resends || !uploadFlow)
        return;
    if (std::optional<std::optional<std::wstring>> reply = resends->TakeReply(passNumber))
        uploadFlow->ResendAnswered(*reply);
}

void TMainForm::OnEndSession() {
    // The system may end the process at any moment once this returns: the picture being written reaches the outbox
    // (the next start sends it), the hook and the icon go, and the process ends here rather than return into loops
    // whose work is over.
    (void)FinishWorkInHand(EndSessionWriteWaitMs);
    if (service)
        service->CancelAll();
    if (hotKeyManager)
        hotKeyManager->Unhook();
    if (trayIcon)
        trayIcon->Remove();
    ExitProcess(0);
}

void TMainForm::OnTaskbarCreated() {
    if (trayIcon)
        trayIcon->Restore();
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

bool TMainForm::DeferExitWhileBusy(UINT retryMessage) {
    WorkOnTheStack work;
    work.overlayShowing = captureFlow && captureFlow->OverlayShowing();
    work.hotKeyEditorOpen = hotKeyManager && hotKeyManager->IsEditorOpen();
    work.requestsRunning = service && service->RequestsRunning();
    work.historyBusy = (history && history->Busy()) || (uploadFlow && uploadFlow->Busy());
    work.capturesRunning =
        (captureFlow && captureFlow->Running() > 0) || (textReading && textReading->Presenting() > 0);
    const ExitStep step = NextExitStep(work);
    switch (step) {
    case ExitStep::EndNow:
        return false;
    case ExitStep::EndOverlay:
        // Everything is released once the overlay's loop has returned.
        captureFlow->CancelOverlay();
        break;
    case ExitStep::CloseEditor:
        hotKeyManager->CloseEditor();
        break;
    case ExitStep::CancelRequests:
    case ExitStep::WaitForUser:
        if (history)
            history->CancelRequests();
        break;
    case ExitStep::AnswerBoxes:
        CloseOpenBoxes();
        captureFlow->EndPinWork();
        break;
    }
    if (RetriesAtOnce(step)) {
        PostMessageW(Handle(), retryMessage, 0, 0);
    } else {
        exitRetryMessage = retryMessage;
        SetTimer(Handle(), ExitRetryTimerId, ExitRetryIntervalMs, nullptr);
    }
    return true;
}

void TMainForm::OnHotKeyActionMessage(WPARAM action, LPARAM detail) {
    if (action != WatchdogTickAction && viewerForm && viewerForm->IsShowing())
        viewerForm->Close();
    if (captureFlow)
        captureFlow->OnHotKeyAction(action, detail);
}

void TMainForm::OnLinkCopiedMessage() {
    ShowTrayBalloon(LinkInClipboardString);
}

void TMainForm::TimerTimer() {
    const bool captureReady = !captureFlow || captureFlow->Ready();
    switch (watchdog->Tick(captureReady, hotKeyManager.get())) {
    case HookWatchdog::Verdict::Restart:
        Restart();
        break;
    case HookWatchdog::Verdict::HotKeysGivenUp:
        ShowTrayBalloon(HotKeysGivenUpString);
        break;
    case HookWatchdog::Verdict::Fine:
        break;
    }
    if (captureFlow)
        captureFlow->Rearm();
    PostMessageW(Handle(), HotKeyActionMessage, WatchdogTickAction, 0);
}

void TMainForm::trayIconClick() {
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
    if (choices.RunCommand(id, [this] { return PickFolder(Handle(), SelectFolderTitleString); }))
        return 0;
    switch (id) {
    case TakeScreenShotCommand:
        if (captureFlow)
            captureFlow->TakeRegionShotAfterMenu();
        break;
    case DelayedShotCommand:
        if (captureFlow)
            captureFlow->TakeDelayedShot();
        break;
    case OpenHistoryCommand:
        trayIconClick();
        break;
    case PinFromClipboardCommand:
        if (captureFlow)
            captureFlow->PinFromClipboard();
        break;
    case OpenSaveFolderCommand:
        if (captureFlow)
            captureFlow->OpenSaveFolder();
        break;
    case OpenOutboxCommand:
        if (outbox)
            outbox->OpenFolder();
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
        if (!choices.UpdateCheckDisabled())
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
    UniqueMenu menu = trayMenu.Build(TrayMenuNow());
    // Without the foreground the menu would not close when the user clicks elsewhere.
    BringToForeground(Handle());
    TrackPopupMenuEx(menu.get(), alignment | TPM_RIGHTBUTTON, at.x, at.y, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
}

TrayMenuModel TMainForm::TrayMenuNow() const {
    TrayMenuModel model = choices.Menu();
    model.outboxCount = outbox ? outbox->Count() : 0;
    // A picture whose upload runs now counts once it has failed, as it always has.
    if (uploadFlow)
        model.outboxCount -= std::min(model.outboxCount, uploadFlow->PicturesInHand());
    model.clipboardPicture = ClipboardHoldsPicture();
    return model;
}

void TMainForm::Restart() {
    // The replacement starts now and runs once this process has let go of everything (SingleInstance.h); when it
    // cannot be started, this instance goes on with the hotkeys it has.
    if (!StartSuccessor())
        return;
    PostQuitMessage(0);
}
