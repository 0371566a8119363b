#include "hotkeys/HotKeyStorageBase.h"

#include "settings/RegistryError.h"
#include "settings/StorageLocation.h"
#include "settings/StoredValues.h"

namespace {
const std::wstring kSubkey = L"HotKeys";
const std::wstring kCareLeftOrRightValue = L"CareLeftOrRightServiceKey";

// Nothing exists in the subkey until the hotkey editor is first confirmed: a key that cannot be opened for reading
// gives the defaults.
const StoredValues& Values() {
    static const StoredValues values(kSubkey, StoredValues::UnopenedKey::GivesDefaults);
    return values;
}
} // namespace

void HotKeyStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    RecordStorageKey(root, keyPath);
}

bool HotKeyStorageBase::IsInitialized() {
    return IsStorageKeyRecorded();
}
std::wstring HotKeyStorageBase::GetKeyPath() {
    return StorageKeyPath(kSubkey);
}
HKEY HotKeyStorageBase::GetRootKey() {
    return StorageKeyRoot();
}

bool HotKeyStorageBase::WriteCareLeftOrRightServiceKey(bool value) {
    if (!IsInitialized())
        return false;
    Values().WriteDword(kCareLeftOrRightValue, value ? 1 : 0);
    return true;
}

bool HotKeyStorageBase::ReadCareLeftOrRightServiceKey() {
    return IsInitialized() && Values().ReadDword(kCareLeftOrRightValue, 1) != 0;
}

bool HotKeyStorageBase::WriteStringValue(const std::wstring& name, const std::wstring& value) {
    if (!IsInitialized())
        return false;
    Values().WriteString(name, value);
    return true;
}

std::wstring HotKeyStorageBase::ReadStringValue(const std::wstring& name) {
    return Values().ReadString(name, {});
}

void HotKeyStorageBase::ShowRegistryError() {
    ReportRegistryError();
}
