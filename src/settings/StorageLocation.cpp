#include "settings/StorageLocation.h"

#include "base/Texts.h"
#include "base/WebAddress.h"
#include "platform/Functions.h"
#include "platform/Registry.h"
#include "settings/Policies.h"
#include "settings/SettingsStorageBase.h"

namespace {
struct RecordedKey {
    bool recorded = false;
    ProgramKey key{nullptr, {}};
};

RecordedKey& StorageKey() {
    static RecordedKey storageKey;
    return storageKey;
}

// Asks for the rights without making anything: the program's key for writing when it exists, else its parent for
// making it (a fresh installation leaves the registry alone until a setting is stored).
MachineKeyAccess ProbeMachineKey(const std::wstring& path) {
    RegistryKey key;
    RegistryKey::Opened opened = key.OpenWithRights(HKEY_LOCAL_MACHINE, path, RegistryKey::kWriteAccess);
    if (opened == RegistryKey::Opened::Missing)
        opened = key.OpenWithRights(HKEY_LOCAL_MACHINE, path.substr(0, path.find_last_of(L'\\')), KEY_CREATE_SUB_KEY);
    if (opened == RegistryKey::Opened::Ok)
        return MachineKeyAccess::Writable;
    return opened == RegistryKey::Opened::Refused ? MachineKeyAccess::Refused : MachineKeyAccess::OtherFailure;
}

// A user key made now takes what the machine key holds (values, hotkeys, history), once.
void StartUserKeyFromMachineKey(const std::wstring& machinePath, const std::wstring& userPath) {
    RegistryKey existing;
    if (existing.OpenWithRights(HKEY_CURRENT_USER, userPath, KEY_QUERY_VALUE) == RegistryKey::Opened::Ok)
        return;
    RegistryKey machine;
    if (machine.OpenWithRights(HKEY_LOCAL_MACHINE, machinePath, KEY_READ) != RegistryKey::Opened::Ok)
        return;
    RegistryKey user;
    if (!user.Open(HKEY_CURRENT_USER, userPath, RegistryKey::Mode::Create) || machine.CopyTreeInto(user))
        return;
    // A part copy would pass for the user's key at the next start, and what it lacks would never come over: it goes,
    // and the next start copies again.
    user.Close();
    const size_t slash = userPath.find_last_of(L'\\');
    RegistryKey parent;
    if (slash != std::wstring::npos &&
        parent.Open(HKEY_CURRENT_USER, userPath.substr(0, slash), RegistryKey::Mode::Write))
        (void)parent.DeleteSubtree(userPath.substr(slash + 1));
}

// A REG_SZ web address of at most 2046 characters; a longer value is ignored.
std::wstring ReadWebAddress(HKEY root, const std::wstring& path, REGSAM view) {
    RegistryKey key;
    if (key.OpenWithRights(root, path, KEY_QUERY_VALUE | view) != RegistryKey::Opened::Ok)
        return {};
    std::wstring text;
    DWORD type = REG_NONE;
    if (key.ReadString(L"ServiceUrl", text, &type) != RegistryKey::Read::Ok || type != REG_SZ || text.size() > 2046)
        return {};
    return IsWebAddress(text) ? text : std::wstring();
}
} // namespace

bool IsPortableCopy() {
    const std::wstring executable = GetExecutablePath();
    const std::wstring marker = executable.substr(0, executable.find_last_of(L'\\') + 1) + L"portable.ini";
    const DWORD attributes = GetFileAttributesW(marker.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool UseUserKey(MachineKeyAccess machineKey) {
    return machineKey == MachineKeyAccess::Refused;
}

const ProgramKey& ProgramKeyLocation() {
    static const ProgramKey location = [] {
        const std::wstring machinePath = L"SOFTWARE\\" + ProductNameString;
        const std::wstring userPath = L"Software\\" + ProductNameString;
        if (IsPortableCopy())
            return ProgramKey{HKEY_CURRENT_USER, userPath};
        if (!UseUserKey(ProbeMachineKey(machinePath)))
            return ProgramKey{HKEY_LOCAL_MACHINE, machinePath};
        StartUserKeyFromMachineKey(machinePath, userPath);
        return ProgramKey{HKEY_CURRENT_USER, userPath};
    }();
    return location;
}

std::wstring ReadServiceUrlSetting() {
    const std::wstring policy = ReadPolicies().serviceUrl;
    if (!policy.empty())
        return policy;
    // Kept in the user's key, the program still reads the administrator's value from the machine key first; a
    // portable copy never reads the machine key.
    if (ProgramKeyLocation().root != HKEY_LOCAL_MACHINE && !IsPortableCopy()) {
        const std::wstring machine = ReadWebAddress(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + ProductNameString, 0);
        if (!machine.empty())
            return machine;
    }
    return SettingsStorageBase::ReadStringValue(L"ServiceUrl", L"");
}

void RecordStorageKey(HKEY root, const std::wstring& path) {
    StorageKey().key = ProgramKey{root, path};
    StorageKey().recorded = true;
}

bool IsStorageKeyRecorded() {
    return StorageKey().recorded;
}

HKEY StorageKeyRoot() {
    return StorageKey().recorded ? StorageKey().key.root : nullptr;
}

std::wstring StorageKeyPath(const std::wstring& subkey) {
    if (!StorageKey().recorded)
        return {};
    return subkey.empty() ? StorageKey().key.path : StorageKey().key.path + L"\\" + subkey;
}
