#pragma once
#include <windows.h>

#include <vector>

#include "app/TrayMenuModel.h"
#include "platform/Unique.h"

// Command identifiers of the tray menu's items.
enum TrayCommand : WORD {
    TakeScreenShotCommand = 100,
    OpenHistoryCommand,
    OpenSaveFolderCommand,
    SetHotKeyCommand,
    CameraSoundCommand,
    ResizeNeededCommand,
    OpenFileCommand,
    AutoStartCommand,
    InstantShotCommand,
    ClientAreaCommand,
    ApplicationUpdateCommand,
    SupportCommand,
    FaqCommand,
    AboutCommand,
    CloseCommand,
    DelayedShotCommand = 115, // numbered: tests send it from outside
    OpenOutboxCommand,
    PinFromClipboardCommand = 117,        // numbered: tests send it from outside
    FormatCommandBase = 200,              // + format 0..2
    DestinationCommandBase = 210,         // + destination 0..3
    QualityCommandBase = 300,             // + percent 5..100
    CompressionCommandBase = 420,         // + level 0..9
    CaptureDelayCommandBase = 440,        // + seconds 3, 5, 10
    RecognitionLanguageCommandBase = 460, // + RecognitionLanguage 0..2
};

// The tray icon's popup menu, built afresh from the model each time it opens, with our 16x16 images.
class TrayMenu {
public:
    // The images come from the module's resources (the executable's when null).
    explicit TrayMenu(HMODULE resources = nullptr);
    UniqueMenu Build(const TrayMenuModel& model) const;

private:
    std::vector<UniqueGdi<HBITMAP>> images_;
};
