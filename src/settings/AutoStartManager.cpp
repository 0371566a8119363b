#include "settings/AutoStartManager.h"

#include "app/Functions.h"
#include "app/Texts.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"

namespace {
const wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool OpenRunKey(RegistryKey& key) {
    if (key.Open(HKEY_CURRENT_USER, kRunKeyPath, false))
        return true;
    ReportRegistryError();
    return false;
}
} // namespace

bool AutoStartManager::IsAutoStart() {
    RegistryKey key;
    if (!OpenRunKey(key))
        return false;
    std::wstring path;
    RegistryKey::Read outcome = key.ReadString(ProductNameString, path);
    if (outcome == RegistryKey::Read::Missing)
        return false;
    if (outcome != RegistryKey::Read::Ok) {
        ReportRegistryError();
        return false;
    }
    return !path.empty();
}

void AutoStartManager::SetAutoStart(bool enable) {
    RegistryKey key;
    if (!OpenRunKey(key))
        return;
    bool written =
        enable ? key.WriteString(ProductNameString, GetExecutablePath()) : key.DeleteValue(ProductNameString);
    if (!written)
        ReportRegistryError();
}
