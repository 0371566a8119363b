#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/TrayMenu.h"
#include "app/TrayMenuModel.h"
#include "app/Watchdog.h"
#include "capture/CaptureSettings.h"
#include "platform/TrayIcon.h"
#include "platform/Unique.h"
#include "platform/Window.h"
#include "service/UploadFeedback.h"

class TScreenCroper;
class CaptureCountdown;
class HotKeyManager;
class History;
class TViewerForm;
class TAboutForm;

// The hidden main window: never shown, it owns the tray icon and every companion object, receives the private
// messages of other processes and runs the one-second watchdog. It shows the uploads' progress and results.
class TMainForm : public Window, private UploadFeedback {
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

    void ShowTrayBalloon(const std::wstring& text);
    // Deletes the files left directly inside appDataPath; its subfolders stay.
    void CleanTempFolder();

    void ApplyFileSaveLocation(int location);
    void ApplyFileSaveExtension(int extension);
    void ApplyJpegQuality(int quality);
    void ApplyPngCompression(int compression);

    void TakeRegionShot();
    // The tray's delayed shot: a countdown, then the region capture as its hotkey starts it.
    void TakeDelayedShot();
    void TakeActiveWindowShot();
    // A capture found its folder missing and used the desktop's: the desktop becomes the destination for good.
    void OnSaveFolderMissing();

    // For in-process tests: the state the tray menu shows.
    const TrayMenuModel& MenuModel() const { return menuModel; }
    UniqueMenu BuildTrayMenu() const { return trayMenu.Build(menuModel); }
    LRESULT OnCommand(WORD id);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadStoredSettings();
    // Releases the companion objects; safe to run twice, the second run finds nothing left.
    void OnDestroy();

    void OnShowTrayMenuMessage();
    void OnExitRequestMessage();
    // The one way out for WM_CLOSE, "Закрыть" and ExitRequestMessage: while a modal loop is on the stack (the
    // overlay, a box of the capture flow, the hotkey editor, a service request or a history action), it is asked to
    // end and `retryMessage` comes again once it may have; true while the end waits so.
    bool DeferExitWhileBusy(UINT retryMessage);
    void OnHotKeyActionMessage(WPARAM action);
    void OnLinkCopiedMessage();
    void TimerTimer();
    void trayIconClick();
    void openHistorySkinMenuItemClick();
    void trayIconMessage(LPARAM mouseMessage);
    void PopupTrayMenu(POINT at, UINT alignment);
    void Restart();
    void HandOff(const std::wstring& path);
    // UploadFeedback. The tray icon cycles its two frames while an upload pass runs; nested passes share one
    // animation.
    bool SetUploadInProgress(bool inProgress) override;
    void StartUploadAnimation() override;
    void StopUploadAnimation() override;
    void ShowUploadResult(const std::wstring& link) override;
    void ShowNotice(const std::wstring& text) override;
    void AnimateTrayIcon();

    void ChooseFormat(int format);
    void ChooseDestination(int destination);
    void ChooseUserDirectory();
    void OpenSaveFolder();

    std::unique_ptr<TrayIcon> trayIcon;
    UniqueIcon trayIconImage;
    UniqueIcon trayBusyIconImage;
    int uploadAnimations = 0;
    bool busyFrameShown = false;
    TrayMenu trayMenu;
    TrayMenuModel menuModel;
    UINT taskbarCreatedMessage = 0;
    TAboutForm* aboutForm = nullptr;

    std::unique_ptr<TScreenCroper> screenCroper;
    std::unique_ptr<CaptureCountdown> captureCountdown;
    std::unique_ptr<History> history;
    UINT exitRetryMessage = 0; // the end that waits for a history action to return
    std::unique_ptr<TViewerForm> viewerForm;
    std::unique_ptr<HotKeyManager> hotKeyManager;
    std::wstring serviceUrl;         // SiteUrlString, or the "ServiceUrl" override read once at start
    CaptureSettings captureSettings; // what every capture stores with, kept in step with the tray menu
    std::wstring appDataPath;        // %APPDATA%\Glimmet, made at start and handed to the overlay and the history
    bool uploadInProgress = false;
    bool captureReady = true;
    int capturesRunning = 0;          // captures and their hand-off on the stack (their boxes' loops included)
    int activeWindowShotsWaiting = 0; // asked for while a picture was being written
    Watchdog watchdog;                // tickCounter and healthCheckPeriod
};
