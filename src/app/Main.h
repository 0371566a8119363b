#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/Watchdog.h"
#include "platform/TrayIcon.h"
#include "platform/Unique.h"
#include "platform/Window.h"

// The hidden main window: never shown, it owns the tray icon and every companion object, receives the private
// messages of other processes and runs the one-second watchdog.
class TMainForm : public Window {
public:
    // Builds the hidden window and applies the stored settings. Handle() is null when the window could not be made.
    TMainForm();
    ~TMainForm() override;

    // Runs once the construction has finished: companions, hook, ready balloon.
    void OnCreate();

    void ShowTrayBalloon(const std::wstring& text);
    // Deletes the files left directly inside appDataPath; its subfolders stay.
    void CleanTempFolder();

    void ApplyFileSaveLocation(int location);
    void ApplyFileSaveExtension(int extension);
    void ApplyJpegQuality(int quality);
    void ApplyPngCompression(int compression);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Check marks of the tray menu's setting items, as read at start.
    struct SettingMarks {
        bool cameraSound = true;
        bool resizeNeeded = true;
        bool resizeNeededEnabled = true;
        bool openFile = false;
        bool autoStart = false;
        bool instantShot = false;
        bool clientAreaOnly = false;
    };

    void ReadStoredSettings();
    // Releases the companion objects; safe to run twice, the second run finds nothing left.
    void OnDestroy();

    void OnShowTrayMenuMessage();
    void OnExitRequestMessage();
    void OnHotKeyActionMessage(WPARAM action);
    void OnLinkCopiedMessage();
    void TimerTimer();
    void trayIconClick();
    void trayIconMessage(LPARAM mouseMessage);
    LRESULT OnCommand(WORD id);

    void PopupTrayMenu(POINT at, UINT alignment);
    void Restart();

    std::unique_ptr<TrayIcon> trayIcon;
    UniqueIcon trayIconImage;
    UniqueMenu skinPopupMenu;
    UINT taskbarCreatedMessage = 0;
    SettingMarks marks;

    std::wstring uploadUrl;
    int fileSaveLocation = 0;
    int fileSaveExtension = 0;
    std::wstring desktopPath;
    std::wstring userDirectory;
    std::wstring appDataPath;
    bool uploadInProgress = false;
    bool captureReady = true;
    Watchdog watchdog; // tickCounter and healthCheckPeriod
    int jpegQuality = 95;
    int pngCompression = 7;
};
