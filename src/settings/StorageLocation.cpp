#include "settings/StorageLocation.h"

#include "base/Texts.h"
#include "platform/Registry.h"
#include "base/WebAddress.h"
#include "settings/SettingsStorageBase.h"

namespace {
// Asks for the rights without making anything: the program's key for writing when it exists, else its parent for
// making it (a fresh installation leaves the registry alone until a setting is stored).
MachineKeyAccess ProbeMachineKey(const std::wstring& path) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, RegistryKey::kWriteAccess, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        const std::wstring parent = path.substr(0, path.find_last_of(L'\\'));
        status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_CREATE_SUB_KEY, &key);
    }
    if (status == ERROR_SUCCESS) {
        RegCloseKey(key);
        return MachineKeyAccess::Writable;
    }
    return status == ERROR_ACCESS_DENIED ? MachineKeyAccess::Refused : MachineKeyAccess::OtherFailure;
}

// A user key made now takes what the machine key holds (values, hotkeys, history), once.
void StartUserKeyFromMachineKey(const std::wstring& machinePath, const std::wstring& userPath) {
    HKEY existing = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, userPath.c_str(), 0, KEY_QUERY_VALUE, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
        return;
    }
    HKEY machine = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, machinePath.c_str(), 0, KEY_READ, &machine) != ERROR_SUCCESS)
        return;
    HKEY user = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, userPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        RegistryKey::kWriteAccess, nullptr, &user, nullptr) == ERROR_SUCCESS) {
        RegCopyTreeW(machine, nullptr, user);
        RegCloseKey(user);
    }
    RegCloseKey(machine);
}

std::wstring ReadWebAddress(HKEY root, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return {};
    wchar_t value[2048] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, L"ServiceUrl", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    const std::wstring text(value);
    return IsWebAddress(text) ? text : std::wstring();
}
} // namespace

bool UseUserKey(MachineKeyAccess machineKey) {
    return machineKey == MachineKeyAccess::Refused;
}

const ProgramKey& ProgramKeyLocation() {
    static const ProgramKey location = [] {
        const std::wstring machinePath = L"SOFTWARE\\" + ProductNameString;
        const std::wstring userPath = L"Software\\" + ProductNameString;
        if (!UseUserKey(ProbeMachineKey(machinePath)))
            return ProgramKey{HKEY_LOCAL_MACHINE, machinePath};
        StartUserKeyFromMachineKey(machinePath, userPath);
        return ProgramKey{HKEY_CURRENT_USER, userPath};
    }();
    return location;
}

std::wstring ReadServiceUrlSetting() {
    const std::wstring policy =
        ReadWebAddress(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\" + ProductNameString, KEY_WOW64_64KEY);
    if (!policy.empty())
        return policy;
    // Kept in the user's key, the program still reads the administrator's value from the machine key first.
    if (ProgramKeyLocation().root != HKEY_LOCAL_MACHINE) {
        const std::wstring machine = ReadWebAddress(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + ProductNameString, 0);
        if (!machine.empty())
            return machine;
    }
    return SettingsStorageBase::ReadStringValue(L"ServiceUrl", L"");
}
