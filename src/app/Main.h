#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/CaptureFlow.h"
#include "app/StoredChoices.h"
#include "app/TextReading.h"
#include "app/TrayMenu.h"
#include "app/UploadFlow.h"
#include "platform/TrayIcon.h"
#include "platform/Unique.h"
#include "platform/Window.h"

class BackgroundResend;
class HookWatchdog;
class HotKeyManager;
class History;
class Outbox;
class ServiceConnection;
class TAboutForm;
class TrayAnimation;
class TViewerForm;

// The hidden main window, the composition root: never shown, it owns the tray icon and every companion object,
// receives the private messages of other processes and hands each job to its part (the stored choices, the capture
// flow, the upload, the tray animation, the watchdog, the end of the program).
class TMainForm : public Window,
                  private CaptureFlowOwner,
                  private UploadProgress,
                  private UploadPrompts,
                  private TextReadingOwner {
public:
    // Builds the hidden window and applies the stored settings. Handle() is null when the window could not be made.
    TMainForm();
    ~TMainForm() override;

    // Runs once the construction has finished: companions, hook, ready balloon.
    void OnCreate();
    // The about window belongs to the process entry, which makes it after this window.
    void SetAboutForm(TAboutForm* about) { aboutForm = about; }
    // The service's base address every request, the help page and the about window use.
    const std::wstring& ServiceUrl() const { return serviceUrl; }

    void ShowTrayBalloon(const std::wstring& text) override;
    // Deletes the files left directly inside appDataPath; its subfolders stay.
    void CleanTempFolder();

    // For in-process tests: the tray menu as it would pop up now.
    UniqueMenu BuildTrayMenu() const { return trayMenu.Build(TrayMenuNow()); }
    LRESULT OnCommand(WORD id);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Releases the companion objects; safe to run twice, the second run finds nothing left.
    void OnDestroy();

    void OnShowTrayMenuMessage();
    void OnExitRequestMessage();
    void OnTimer(UINT_PTR id);
    void OnTaskbarCreated();
    void OnResendAnswered(WPARAM passNumber);
    // WM_ENDSESSION of a session that ends: finishes the picture being written and ends the process cleanly.
    void OnEndSession();
    // The one way out for WM_CLOSE, "Закрыть" and ExitRequestMessage: while a modal loop is on the stack, it is asked
    // to end and `retryMessage` comes again once it may have (Shutdown.h); true while the end waits so.
    bool DeferExitWhileBusy(UINT retryMessage);
    void OnHotKeyActionMessage(WPARAM action, LPARAM detail);
    void OnLinkCopiedMessage();
    void TimerTimer();
    // The tray icon's click and the menu's history item.
    void trayIconClick();
    void trayIconMessage(LPARAM mouseMessage);
    void PopupTrayMenu(POINT at, UINT alignment);
    // The menu's model with what it shows besides the choices: the outbox's count, a picture on the clipboard.
    TrayMenuModel TrayMenuNow() const;
    void Restart();

    // CaptureFlowOwner
    bool UploadInProgress() const override { return uploadInProgress; }
    void UploadPicture(const std::wstring& path) override;
    void ReadText(GreyImage picture) override;
    bool ReadingText() const override { return textReading && textReading->Running(); }
    // TextReadingOwner
    void StartBusyAnimation() override { StartUploadAnimation(); }
    void StopBusyAnimation() override { StopUploadAnimation(); }
    // UploadProgress
    bool SetUploadInProgress(bool inProgress) override;
    void StartUploadAnimation() override;
    void StopUploadAnimation() override;
    // UploadPrompts
    void ShowUploadResult(const std::wstring& link) override;
    void ShowNotice(const std::wstring& text) override;
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override;

    std::unique_ptr<TrayIcon> trayIcon;
    std::unique_ptr<TrayAnimation> trayAnimation;
    TrayMenu trayMenu;
    UINT taskbarCreatedMessage = 0;
    TAboutForm* aboutForm = nullptr;

    Policies policies; // read once at start
    StoredChoices choices;
    // Kept here, not in the capture flow: the keyboard hook's thread reads it until the hotkey manager has gone.
    ShotReadiness shotReadiness;
    std::unique_ptr<CaptureFlow> captureFlow;
    std::unique_ptr<TextReading> textReading;
    std::unique_ptr<ServiceConnection> service;
    std::unique_ptr<Outbox> outbox; // %APPDATA%\Glimmet\Outbox
    std::unique_ptr<BackgroundResend> resends;
    std::unique_ptr<History> history;
    std::unique_ptr<UploadFlow> uploadFlow;
    UINT exitRetryMessage = 0; // the end that waits for a history action to return
    std::unique_ptr<TViewerForm> viewerForm;
    std::unique_ptr<HotKeyManager> hotKeyManager;
    std::unique_ptr<HookWatchdog> watchdog;
    std::wstring serviceUrl;  // SiteUrlString, or the "ServiceUrl" override read once at start
    std::wstring appDataPath; // %APPDATA%\Glimmet, made at start and handed to the history
    std::wstring outboxPath;  // its Outbox, made at start: where pictures for the upload are written
    bool uploadInProgress = false;
};
