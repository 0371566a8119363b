#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "capture/CaptureSettings.h"

class CaptureCountdown;
class StoredChoices;
class TScreenCroper;

// What the capture flow needs of the main window.
class CaptureFlowOwner {
public:
    // An upload waits for the service: a new region capture is refused with a balloon.
    virtual bool UploadInProgress() const = 0;
    virtual void ShowTrayBalloon(const std::wstring& text) = 0;
    // A picture stored for the upload.
    virtual void UploadPicture(const std::wstring& path) = 0;

protected:
    ~CaptureFlowOwner() = default;
};

// The captures from the hotkeys and the tray menu: the overlay and the delayed shot's countdown, the guards that
// keep them from overlapping, and the hand-off of a stored picture to its destination. Every box opened on the way
// is recorded (MessageBoxes.h), so that an end of the program can answer it for the user.
class CaptureFlow {
public:
    // Pictures for the upload are written into `dataFolder` (the outbox); the countdown and the hand-off act for
    // `window`.
    CaptureFlow(HWND window, const std::wstring& dataFolder, StoredChoices& choices, CaptureFlowOwner& owner);
    ~CaptureFlow();
    CaptureFlow(const CaptureFlow&) = delete;
    CaptureFlow& operator=(const CaptureFlow&) = delete;

    void TakeRegionShot();
    // The tray's delayed shot: a countdown, then the region capture as its hotkey starts it.
    void TakeDelayedShot();
    void TakeActiveWindowShot();
    // A hotkey's action (HotKeyActionMessage), then an active-window shot that waited for a picture being written.
    void OnHotKeyAction(WPARAM action);
    void OpenSaveFolder();

    // Cleared by every region capture that starts; the watchdog reads it once a second, then sets it again.
    bool Ready() const { return captureReady_; }
    void Rearm() { captureReady_ = true; }
    bool OverlayShowing() const;
    // Ends the overlay's loop as its cancel does; the capture returns once its loop has seen it.
    void CancelOverlay();
    // Captures and their hand-off on the stack (their boxes' loops included).
    int Running() const { return running_; }
    HWND OverlayWindow() const;

private:
    // The picture stored for that destination goes on: opened, uploaded, or nothing more for the clipboard.
    void HandOff(const std::wstring& path, CaptureDestination storedTo);

    HWND window_;
    StoredChoices& choices_;
    CaptureFlowOwner& owner_;
    std::unique_ptr<TScreenCroper> screenCroper_;
    std::unique_ptr<CaptureCountdown> countdown_;
    bool captureReady_ = true;
    int running_ = 0;
    int activeWindowShotsWaiting_ = 0; // asked for while a picture was being written
};
