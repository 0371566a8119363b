#include "settings/SettingsStorage.h"

int SettingsStorage::GetFileSaveLocation() {
    return ReadIntegerValue(L"FileSaveLocation", 0);
}
void SettingsStorage::SetFileSaveLocation(int value) {
    WriteIntegerValue(L"FileSaveLocation", value);
}
int SettingsStorage::GetFileSaveExtension() {
    return ReadIntegerValue(L"FileSaveExtension", 0);
}
void SettingsStorage::SetFileSaveExtension(int value) {
    WriteIntegerValue(L"FileSaveExtension", value);
}
int SettingsStorage::GetJPEGQuality() {
    return ReadIntegerValue(L"JPEGQuality", 0);
}
void SettingsStorage::SetJPEGQuality(int value) {
    WriteIntegerValue(L"JPEGQuality", value);
}
int SettingsStorage::GetPNGCompression() {
    return ReadIntegerValue(L"PNGCompression", -1);
}
void SettingsStorage::SetPNGCompression(int value) {
    WriteIntegerValue(L"PNGCompression", value);
}
std::wstring SettingsStorage::GetUserDirectory() {
    return ReadStringValue(L"UserDirectory", L"");
}
void SettingsStorage::SetUserDirectory(const std::wstring& value) {
    WriteStringValue(L"UserDirectory", value);
}
bool SettingsStorage::GetOpenFile() {
    return ReadBoolValue(L"OpenFile", false);
}
void SettingsStorage::SetOpenFile(bool value) {
    WriteBoolValue(L"OpenFile", value);
}
bool SettingsStorage::GetCameraSound() {
    return ReadBoolValue(L"CameraSound", true);
}
void SettingsStorage::SetCameraSound(bool value) {
    WriteBoolValue(L"CameraSound", value);
}
bool SettingsStorage::GetResizeNeeded() {
    return ReadBoolValue(L"ResizeNeeded", true);
}
void SettingsStorage::SetResizeNeeded(bool value) {
    WriteBoolValue(L"ResizeNeeded", value);
}
bool SettingsStorage::GetInstantShot() {
    return ReadBoolValue(L"InstantShot", false);
}
void SettingsStorage::SetInstantShot(bool value) {
    WriteBoolValue(L"InstantShot", value);
}
bool SettingsStorage::GetNeedActiveWindowBoarder() {
    return ReadBoolValue(L"NeedActiveWindowBoarder", true);
}
void SettingsStorage::SetNeedActiveWindowBoarder(bool value) {
    WriteBoolValue(L"NeedActiveWindowBoarder", value);
}
int SettingsStorage::GetCaptureDelay() {
    return ReadIntegerValue(L"CaptureDelay", 3);
}
void SettingsStorage::SetCaptureDelay(int value) {
    WriteIntegerValue(L"CaptureDelay", value);
}
int SettingsStorage::GetRecognitionLanguage() {
    return ReadIntegerValue(L"RecognitionLanguage", -1);
}
void SettingsStorage::SetRecognitionLanguage(int value) {
    WriteIntegerValue(L"RecognitionLanguage", value);
}
