#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "app/TrayMenuModel.h"
#include "capture/CaptureSettings.h"
#include "recognition/RecognitionLanguage.h"
#include "settings/PolicyNames.h"

// The user's choices from the tray menu, mirrored from the program's key: read once at start and each change
// written back at once, here and nowhere else. The captures take their settings from it, the tray menu its marks.
class StoredChoices {
public:
    // Reads every stored choice. A quality or compression level never chosen is written back as the one used, and a
    // destination that forces its format writes that format. The policies override the stored destination (never
    // written over): a forced one is used, and with uploads off a stored internet destination saves to the desktop.
    void Read(const Policies& policies = {});

    const CaptureSettings& Capture() const { return capture_; }
    bool OpenFile() const { return openFile_; }
    bool InstantShot() const { return instantShot_; }
    bool ClientAreaOnly() const { return clientAreaOnly_; }
    int CaptureDelay() const { return captureDelay_; }
    RecognitionLanguage TextLanguage() const { return textLanguage_; }
    bool UpdateCheckDisabled() const { return policies_.disableUpdateCheck; }
    bool UploadDisabled() const { return policies_.disableUpload; }
    // True once, at the first call after uploads turned off moved a stored internet destination to the desktop.
    bool TakeUploadFallBackNotice() { return std::exchange(uploadFallBackNotice_, false); }
    // The marks and states of the tray menu's setting items.
    TrayMenuModel Menu() const;

    // Runs a setting command of the tray menu and stores its value; false for any other command. The folder item
    // asks `pickFolder` for the folder (empty text: cancelled).
    bool RunCommand(WORD id, const std::function<std::wstring()>& pickFolder);
    // A capture found its folder missing and used the desktop's: the desktop becomes the destination for good.
    void ChooseDesktop();

private:
    void ChooseFormat(int format);
    void ChooseDestination(int destination);
    void ChooseUserDirectory(const std::function<std::wstring()>& pickFolder);
    void ApplyDestination(int destination);
    void ApplyJpegQuality(int quality);
    void ApplyPngCompression(int compression);
    bool RunToggle(WORD id);
    // The destination in use: the policy's, else the stored one, the desktop instead of the internet without uploads.
    int DestinationInUse(int stored);
    bool DestinationForced() const { return policies_.destination >= 0; }

    Policies policies_;
    bool uploadFallBackNotice_ = false;
    CaptureSettings capture_;
    bool openFile_ = false;
    bool autoStart_ = false;
    bool autoStartLocked_ = false;
    bool instantShot_ = false;
    bool clientAreaOnly_ = false;
    int captureDelay_ = 3; // seconds
    // Unset reads as the default and stays unset until the user chooses.
    RecognitionLanguage textLanguage_ = RecognitionLanguage::RussianAndEnglish;
};
