#include "hotkeys/HotKeyStorage.h"

#include "hotkeys/HotKeySet.h"

bool HotKeyStorage::SetMakeScreenShotHotKey(const std::wstring& text) {
    return SetHotKey(MakeScreenShot, text);
}
std::wstring HotKeyStorage::GetMakeScreenShotHotKey() {
    return GetHotKey(MakeScreenShot);
}

bool HotKeyStorage::SetMakeActiveWindowScreenShotHotKey(const std::wstring& text) {
    return SetHotKey(MakeActiveWindowScreenShot, text);
}
std::wstring HotKeyStorage::GetMakeActiveWindowScreenShotHotKey() {
    return GetHotKey(MakeActiveWindowScreenShot);
}

bool HotKeyStorage::SetCancelScreenShotHotKey(const std::wstring& text) {
    return SetHotKey(CancelScreenShot, text);
}
std::wstring HotKeyStorage::GetCancelScreenShotHotKey() {
    return GetHotKey(CancelScreenShot);
}

bool HotKeyStorage::SetHotKey(int action, const std::wstring& text) {
    return WriteStringValue(HotKeyValueName(action), text);
}
std::wstring HotKeyStorage::GetHotKey(int action) {
    return ReadStringValue(HotKeyValueName(action));
}
