#pragma once
#include <string>

#include "hotkeys/HotKeyStorageBase.h"

// The stored combinations, as texts with side names ("RCtrl+PrintScreen"). The getters give the stored text
// or empty text; the hotkey manager applies the defaults.
class HotKeyStorage : public HotKeyStorageBase {
public:
    static bool SetMakeScreenShotHotKey(const std::wstring& text);
    static std::wstring GetMakeScreenShotHotKey();
    static bool SetMakeActiveWindowScreenShotHotKey(const std::wstring& text);
    static std::wstring GetMakeActiveWindowScreenShotHotKey();
    static bool SetCancelScreenShotHotKey(const std::wstring& text);
    static std::wstring GetCancelScreenShotHotKey();

    // By action number (HotKeySet.h), for the manager's loops in table order.
    static bool SetHotKey(int action, const std::wstring& text);
    static std::wstring GetHotKey(int action);
};
