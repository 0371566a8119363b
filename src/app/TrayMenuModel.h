#pragma once
// What the tray menu shows: marks, visibility and enabled state of its setting items, kept in step with the
// destination, the format and the options. The Win32 menu is built from it each time it pops up.
#include <cstddef>

struct TrayMenuModel {
    static constexpr int kNoMark = -1;

    // Marks the destination item and applies its dependent states. Returns the format the destination forces
    // (0 JPEG for the upload, 2 BMP for the clipboard), whose command the caller runs, or kNoMark.
    int ApplyDestination(int destination);
    // Marks the format item; the quality submenu shows only for JPEG, the compression submenu only for PNG.
    void ApplyFormat(int format);
    // Marks the quality item of n percent, "95%" for 0; any other value marks none.
    void MarkQuality(int n);
    // Marks the compression item of level n, "7" for -1; any other value marks none.
    void MarkCompression(int n);
    // The adjustable-region item is enabled exactly while instant shot carries no mark.
    void SetInstantShot(bool marked);
    // The delayed shot waits 3, 5 or 10 seconds; any other stored number is taken as 3.
    static int CaptureDelayOf(int stored);
    void SetCaptureDelay(int stored) { captureDelay = CaptureDelayOf(stored); }

    int destinationMark = 0;
    int formatMark = 0;
    int qualityMark = 95;
    int compressionMark = 7;

    bool openSaveFolderVisible = false;
    bool openFileVisible = false;
    bool qualityMenuVisible = true;
    bool compressionMenuVisible = false;
    bool jpegEnabled = true;
    bool pngEnabled = true;
    bool bmpEnabled = true;
    bool resizeNeededEnabled = true;
    // Choices a policy (or the machine's start with Windows) made for the user show greyed.
    bool destinationsEnabled = true;
    bool uploadEnabled = true; // the internet destination
    bool updateEnabled = true;
    bool autoStartEnabled = true;

    bool cameraSound = true;
    bool resizeNeeded = true;
    bool openFile = false;
    bool autoStart = false;
    bool instantShot = false;
    bool clientAreaOnly = false;
    int captureDelay = 3;        // seconds
    int recognitionLanguage = 0; // RecognitionLanguage: Russian and English

    // Pictures waiting for a later upload; their item shows while there is one.
    std::size_t outboxCount = 0;
    // The clipboard holds a picture: the pin from the clipboard is enabled.
    bool clipboardPicture = false;
};
