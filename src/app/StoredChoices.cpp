#include "app/StoredChoices.h"

#include "app/TrayMenu.h"
#include "capture/StoredCaptureSettings.h"
#include "settings/AutoStartManager.h"
#include "settings/SettingsStorage.h"

void StoredChoices::Read(const Policies& policies) {
    policies_ = policies;
    uploadFallBackNotice_ = false;
    ApplyDestination(DestinationInUse(static_cast<int>(DestinationOfStored(SettingsStorage::GetFileSaveLocation()))));
    capture_.format = FormatOfStored(SettingsStorage::GetFileSaveExtension());

    capture_.cameraSound = SettingsStorage::GetCameraSound();
    capture_.resizeNeeded = SettingsStorage::GetResizeNeeded();
    openFile_ = SettingsStorage::GetOpenFile();
    autoStart_ = AutoStartManager::IsAutoStart();
    autoStartLocked_ = AutoStartManager::IsMachineAutoStartLocked();
    instantShot_ = SettingsStorage::GetInstantShot();

    ApplyJpegQuality(SettingsStorage::GetJPEGQuality());
    // -1, none chosen yet, is marked and used as 7 like any number the program does not know.
    const int storedCompression = SettingsStorage::GetPNGCompression();
    ApplyPngCompression(storedCompression == -1 ? -1 : PngCompressionOfStored(storedCompression));

    clientAreaOnly_ = !SettingsStorage::GetNeedActiveWindowBoarder();
    captureDelay_ = TrayMenuModel::CaptureDelayOf(SettingsStorage::GetCaptureDelay());
    textLanguage_ = RecognitionLanguageOf(static_cast<unsigned>(SettingsStorage::GetRecognitionLanguage()));
}

TrayMenuModel StoredChoices::Menu() const {
    TrayMenuModel menu;
    menu.ApplyDestination(static_cast<int>(capture_.destination));
    menu.ApplyFormat(static_cast<int>(capture_.format));
    menu.MarkQuality(capture_.jpegQuality);
    menu.MarkCompression(capture_.pngCompression);
    menu.cameraSound = capture_.cameraSound;
    menu.resizeNeeded = capture_.resizeNeeded;
    menu.openFile = openFile_;
    menu.autoStart = autoStart_;
    menu.autoStartEnabled = !autoStartLocked_;
    menu.SetInstantShot(instantShot_);
    menu.clientAreaOnly = clientAreaOnly_;
    menu.captureDelay = captureDelay_;
    menu.recognitionLanguage = static_cast<int>(textLanguage_);
    menu.destinationsEnabled = !DestinationForced();
    menu.uploadEnabled = !policies_.disableUpload;
    menu.updateEnabled = !policies_.disableUpdateCheck;
    return menu;
}

int StoredChoices::DestinationInUse(int stored) {
    const int destination = DestinationForced() ? policies_.destination : stored;
    if (destination != static_cast<int>(CaptureDestination::Upload) || !policies_.disableUpload)
        return destination;
    uploadFallBackNotice_ = true;
    return static_cast<int>(CaptureDestination::Desktop);
}

bool StoredChoices::RunCommand(WORD id, const std::function<std::wstring()>& pickFolder) {
    if (id >= FormatCommandBase && id < FormatCommandBase + 3) {
        ChooseFormat(id - FormatCommandBase);
    } else if (id >= DestinationCommandBase && id < DestinationCommandBase + 4) {
        // The greyed items' commands, sent from elsewhere, change nothing either.
        const int destination = id - DestinationCommandBase;
        if (DestinationForced() ||
            (destination == static_cast<int>(CaptureDestination::Upload) && policies_.disableUpload))
            return true;
        if (destination == static_cast<int>(CaptureDestination::UserFolder))
            ChooseUserDirectory(pickFolder);
        else
            ChooseDestination(destination);
    } else if (id >= QualityCommandBase + 5 && id <= QualityCommandBase + 100) {
        ApplyJpegQuality(id - QualityCommandBase);
    } else if (id >= CompressionCommandBase && id <= CompressionCommandBase + 9) {
        ApplyPngCompression(id - CompressionCommandBase);
    } else if (id == CaptureDelayCommandBase + 3 || id == CaptureDelayCommandBase + 5 ||
               id == CaptureDelayCommandBase + 10) {
        captureDelay_ = TrayMenuModel::CaptureDelayOf(id - CaptureDelayCommandBase);
        SettingsStorage::SetCaptureDelay(captureDelay_);
    } else if (id >= RecognitionLanguageCommandBase && id < RecognitionLanguageCommandBase + 3) {
        textLanguage_ = RecognitionLanguageOf(id - RecognitionLanguageCommandBase);
        SettingsStorage::SetRecognitionLanguage(static_cast<int>(textLanguage_));
    } else {
        return RunToggle(id);
    }
    return true;
}

bool StoredChoices::RunToggle(WORD id) {
    switch (id) {
    case CameraSoundCommand:
        capture_.cameraSound = !capture_.cameraSound;
        SettingsStorage::SetCameraSound(capture_.cameraSound);
        return true;
    case ResizeNeededCommand:
        capture_.resizeNeeded = !capture_.resizeNeeded;
        SettingsStorage::SetResizeNeeded(capture_.resizeNeeded);
        return true;
    case OpenFileCommand:
        openFile_ = !openFile_;
        SettingsStorage::SetOpenFile(openFile_);
        return true;
    case AutoStartCommand:
        // The machine's start for every user, which this user may not remove, stays on.
        if (autoStartLocked_)
            return true;
        autoStart_ = !autoStart_;
        AutoStartManager::SetAutoStart(autoStart_);
        return true;
    case InstantShotCommand:
        instantShot_ = !instantShot_;
        SettingsStorage::SetInstantShot(instantShot_);
        return true;
    case ClientAreaCommand:
        clientAreaOnly_ = !clientAreaOnly_;
        SettingsStorage::SetNeedActiveWindowBoarder(!clientAreaOnly_);
        return true;
    default:
        return false;
    }
}

void StoredChoices::ChooseDesktop() {
    // A forced destination stays; the capture that missed its folder has used the desktop already.
    if (DestinationForced())
        return;
    ChooseDestination(static_cast<int>(CaptureDestination::Desktop));
}

void StoredChoices::ApplyDestination(int destination) {
    capture_.destination = static_cast<CaptureDestination>(destination);
    if (capture_.destination == CaptureDestination::UserFolder)
        capture_.userDirectory = SettingsStorage::GetUserDirectory();
    // The upload always sends JPEG and the clipboard takes a bitmap: their format item is chosen for the user.
    const int forcedFormat = TrayMenuModel().ApplyDestination(destination);
    if (forcedFormat != TrayMenuModel::kNoMark)
        ChooseFormat(forcedFormat);
}

void StoredChoices::ApplyJpegQuality(int quality) {
    capture_.jpegQuality = quality == 0 ? 95 : quality;
    SettingsStorage::SetJPEGQuality(capture_.jpegQuality);
}

void StoredChoices::ApplyPngCompression(int compression) {
    capture_.pngCompression = compression == -1 ? 7 : compression;
    SettingsStorage::SetPNGCompression(capture_.pngCompression);
}

void StoredChoices::ChooseFormat(int format) {
    SettingsStorage::SetFileSaveExtension(format);
    capture_.format = static_cast<ImageFormat>(format);
}

void StoredChoices::ChooseDestination(int destination) {
    uploadFallBackNotice_ = false;
    SettingsStorage::SetFileSaveLocation(destination);
    ApplyDestination(destination);
}

void StoredChoices::ChooseUserDirectory(const std::function<std::wstring()>& pickFolder) {
    // Cancelling the folder dialog keeps a folder already in use; only a first choice that is cancelled falls back
    // to the desktop.
    const bool savingToAFolder = capture_.destination == CaptureDestination::UserFolder;
    int destination = static_cast<int>(CaptureDestination::UserFolder);
    SettingsStorage::SetFileSaveLocation(destination);
    const std::wstring folder = pickFolder();
    if (!folder.empty()) {
        SettingsStorage::SetUserDirectory(folder);
    } else if (!savingToAFolder) {
        destination = static_cast<int>(CaptureDestination::Desktop);
        SettingsStorage::SetFileSaveLocation(destination);
    }
    ApplyDestination(destination);
}
