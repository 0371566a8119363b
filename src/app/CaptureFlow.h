#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "capture/CaptureSettings.h"
#include "capture/PinBoard.h"
#include "hotkeys/ShotReadiness.h"

class AfterMenuCloses;
class CaptureCountdown;
class ScrollingCapture;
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
    // The text of a selection, asked for on the overlay; while one is read, the overlay ignores another.
    virtual void ReadText(GreyImage picture) = 0;
    virtual bool ReadingText() const = 0;

protected:
    ~CaptureFlowOwner() = default;
};

// The captures from the hotkeys and the tray menu: the overlay and the delayed shot's countdown, the guards that
// keep them from overlapping, and the hand-off of a stored picture to its destination. Every box opened on the way
// is recorded (MessageBoxes.h), so that an end of the program can answer it for the user.
class CaptureFlow : private PinHandOff {
public:
    // Pictures for the upload are written into `dataFolder` (the outbox); the countdown and the hand-off act for
    // `window`. The readiness is the main window's, which the keyboard hook's thread reads for as long as it runs.
    CaptureFlow(HWND window, const std::wstring& dataFolder, StoredChoices& choices, CaptureFlowOwner& owner,
                ShotReadiness& readiness);
    ~CaptureFlow();
    CaptureFlow(const CaptureFlow&) = delete;
    CaptureFlow& operator=(const CaptureFlow&) = delete;

    // rearmTaken: the keyboard hook took the once-a-second re-arm for this request already.
    void TakeRegionShot(bool rearmTaken = false);
    // The tray menu's shot: the region capture once the menu has gone from the screen.
    void TakeRegionShotAfterMenu();
    // The tray's delayed shot: a countdown, then the region capture as its hotkey starts it.
    void TakeDelayedShot();
    void TakeActiveWindowShot();
    // A hotkey's action (HotKeyActionMessage), then an active-window shot that waited for a picture being written.
    void OnHotKeyAction(WPARAM action, LPARAM detail = 0);
    void OpenSaveFolder();
    // The tray's "Закрепить из буфера обмена" and its hotkey: the clipboard's picture pinned at the pointer.
    void PinFromClipboard();

    // Cleared by every region capture that starts; the watchdog reads it once a second, then sets it again.
    bool Ready() const { return readiness_.Armed(); }
    void Rearm() { readiness_.Rearm(); }
    // The delayed shot's countdown, which the keyboard hook's thread looks at.
    HWND CountdownWindow() const;
    // The overlay, or the scrolling capture it started.
    bool OverlayShowing() const;
    // Ends the overlay's loop as its cancel does, or a scrolling capture without storing; the capture returns once
    // its loop has seen it.
    void CancelOverlay();
    // Captures and their hand-off on the stack (their boxes' loops included), and the pins' menus, saves and
    // uploads.
    int Running() const { return running_ + (pins_ ? pins_->Busy() : 0); }
    // The end of the program asks: a pin's menu closes.
    void EndPinWork();
    std::size_t PinCount() const { return pins_ ? pins_->Count() : 0; }
    HWND OverlayWindow() const;
    HWND ScrollStatusWindow() const;

private:
    // PinHandOff
    void UploadPinnedPicture(const Bitmap& picture) override;
    CaptureSettings PinSaveSettings() const override;
    bool PinUploadAllowed() const override;

    // The overlay asked for a scrolling capture of `area`: its stitched picture is stored as the overlay's would be.
    // Nothing when no picture was stored (cancelled, out of memory).
    std::optional<CaptureResult> TakeScrollingShot(const CaptureSettings& settings, const ScreenArea& area);
    // The picture stored for that destination goes on: opened, uploaded, or nothing more for the clipboard.
    void HandOff(const std::wstring& path, CaptureDestination storedTo);

    HWND window_;
    StoredChoices& choices_;
    CaptureFlowOwner& owner_;
    ShotReadiness& readiness_; // captureReady, and what else the hook must know of a region shot
    std::unique_ptr<TScreenCroper> screenCroper_;
    std::unique_ptr<CaptureCountdown> countdown_;
    std::unique_ptr<AfterMenuCloses> afterMenu_;
    std::unique_ptr<PinBoard> pins_;
    std::unique_ptr<ScrollingCapture> scrolling_;
    int running_ = 0;
    int activeWindowShotsWaiting_ = 0; // asked for while a picture was being written
};
