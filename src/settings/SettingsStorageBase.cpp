#include "settings/SettingsStorageBase.h"

#include "platform/Functions.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"
#include "settings/StorageLocation.h"
#include "settings/StoredValues.h"
#include "settings/SystemRandom.h"
#include "settings/UserIdentity.h"

namespace {
const std::wstring kUserStringValue = L"UserString";
const std::wstring kUserIdValue = L"UserID";

// The settings live in the key itself, which the first start makes: a key that cannot be opened is an error.
const StoredValues& Values() {
    static const StoredValues values({}, StoredValues::UnopenedKey::IsError);
    return values;
}
} // namespace

void SettingsStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    RecordStorageKey(root, keyPath);
}

bool SettingsStorageBase::IsInitialized() {
    return IsStorageKeyRecorded();
}
HKEY SettingsStorageBase::GetRootKey() {
    return StorageKeyRoot();
}
std::wstring SettingsStorageBase::GetKeyPath() {
    return StorageKeyPath();
}

bool SettingsStorageBase::ReadBoolValue(const std::wstring& name, bool defaultValue) {
    return Values().ReadDword(name, defaultValue ? 1 : 0) != 0;
}

void SettingsStorageBase::WriteBoolValue(const std::wstring& name, bool value) {
    WriteIntegerValue(name, value ? 1 : 0);
}

int SettingsStorageBase::ReadIntegerValue(const std::wstring& name, int defaultValue) {
    return static_cast<int>(Values().ReadDword(name, static_cast<DWORD>(defaultValue)));
}

void SettingsStorageBase::WriteIntegerValue(const std::wstring& name, int value) {
    Values().WriteDword(name, static_cast<DWORD>(value));
}

std::wstring SettingsStorageBase::ReadStringValue(const std::wstring& name, const std::wstring& defaultValue) {
    return Values().ReadString(name, defaultValue);
}

void SettingsStorageBase::WriteStringValue(const std::wstring& name, const std::wstring& value) {
    Values().WriteString(name, value);
}

std::wstring SettingsStorageBase::GetUserString() {
    RegistryKey key;
    if (!Values().OpenForWriting(key))
        return {};
    if (!key.HasValue(kUserIdValue)) {
        std::uint32_t first = NextRandomKey();
        std::uint32_t second = NextRandomKey();
        if (!key.WriteString(kUserIdValue, FormatUserId(first, second))) {
            ShowRegistryError();
            return {};
        }
    }
    std::wstring userId;
    if (key.ReadString(kUserIdValue, userId) != RegistryKey::Read::Ok) {
        ShowRegistryError();
        return {};
    }
    std::wstring userString = BuildUserString(GetFileVersionString(), userId);
    if (!key.WriteString(kUserStringValue, userString))
        ShowRegistryError();
    return userString;
}

std::wstring SettingsStorageBase::GetUserID() {
    return Values().ReadString(kUserIdValue, {});
}

void SettingsStorageBase::ShowRegistryError() {
    ReportRegistryError();
}
