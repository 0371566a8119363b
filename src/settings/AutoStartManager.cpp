#include "settings/AutoStartManager.h"

#include "base/Texts.h"
#include "platform/Functions.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"

namespace {
const wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool OpenRunKey(RegistryKey& key, RegistryKey::Mode mode) {
    if (key.Open(HKEY_CURRENT_USER, kRunKeyPath, mode))
        return true;
    ReportRegistryError();
    return false;
}

// The machine's value as the program sees the key (on 64-bit Windows the 32-bit view the setup writes in).
bool MachineValueSet(REGSAM rights) {
    RegistryKey key;
    if (key.OpenWithRights(HKEY_LOCAL_MACHINE, kRunKeyPath, rights) != RegistryKey::Opened::Ok)
        return false;
    std::wstring path;
    return key.ReadString(ProductNameString, path) == RegistryKey::Read::Ok && !path.empty();
}
} // namespace

bool AutoStartManager::IsAutoStart() {
    if (MachineValueSet(KEY_QUERY_VALUE))
        return true;
    RegistryKey key;
    if (!OpenRunKey(key, RegistryKey::Mode::Read))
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

bool AutoStartManager::IsMachineAutoStartLocked() {
    return MachineValueSet(KEY_QUERY_VALUE) && !MachineValueSet(KEY_QUERY_VALUE | KEY_SET_VALUE);
}

void AutoStartManager::SetAutoStart(bool enable) {
    if (!enable && MachineValueSet(KEY_QUERY_VALUE | KEY_SET_VALUE)) {
        RegistryKey machine;
        if (machine.OpenWithRights(HKEY_LOCAL_MACHINE, kRunKeyPath, KEY_SET_VALUE) == RegistryKey::Opened::Ok)
            (void)machine.DeleteValue(ProductNameString);
    }
    RegistryKey key;
    if (!OpenRunKey(key, RegistryKey::Mode::Write))
        return;
    // Quoted: the system reads the value as a command line, and an unquoted path with a blank in it would first be
    // tried as a shorter program ("C:\My Tools\Glimmet.exe" as "C:\My.exe"), which anyone may be able to plant.
    bool written = enable ? key.WriteString(ProductNameString, L"\"" + GetExecutablePath() + L"\"")
                          : key.DeleteValue(ProductNameString);
    if (!written)
        ReportRegistryError();
}
