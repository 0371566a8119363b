#pragma once
#include <string>

#include "settings/SettingsStorageBase.h"

// The named settings with their stored types and the defaults a missing value reads as.
class SettingsStorage : public SettingsStorageBase {
public:
    static int GetFileSaveLocation();
    static void SetFileSaveLocation(int value);
    static int GetFileSaveExtension();
    static void SetFileSaveExtension(int value);
    // 0 means no quality chosen yet; the main window takes it as 95.
    static int GetJPEGQuality();
    static void SetJPEGQuality(int value);
    // -1 means no level chosen yet; the main window takes it as 7.
    static int GetPNGCompression();
    static void SetPNGCompression(int value);
    static std::wstring GetUserDirectory();
    static void SetUserDirectory(const std::wstring& value);
    static bool GetOpenFile();
    static void SetOpenFile(bool value);
    static bool GetCameraSound();
    static void SetCameraSound(bool value);
    static bool GetResizeNeeded();
    static void SetResizeNeeded(bool value);
    static bool GetInstantShot();
    static void SetInstantShot(bool value);
    static bool GetNeedActiveWindowBoarder();
    static void SetNeedActiveWindowBoarder(bool value);
    // The delayed shot's seconds as stored; the main window takes anything but 3, 5 or 10 as 3.
    static int GetCaptureDelay();
    static void SetCaptureDelay(int value);
    // The text recognition's languages as stored (RecognitionLanguage.h); -1 while none was ever chosen.
    static int GetRecognitionLanguage();
    static void SetRecognitionLanguage(int value);
};
