#include "settings/SettingsStorageBase.h"

#include "platform/Functions.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"
#include "settings/SystemRandom.h"
#include "settings/UserIdentity.h"

HKEY SettingsStorageBase::rootKey_ = nullptr;
std::wstring SettingsStorageBase::keyPath_;
bool SettingsStorageBase::initialized_ = false;

namespace {
const std::wstring kUserStringValue = L"UserString";
const std::wstring kUserIdValue = L"UserID";

// Reads do not create the key: a missing key is a registry error and the default stands.
bool OpenForReading(RegistryKey& key) {
    if (key.Open(SettingsStorageBase::GetRootKey(), SettingsStorageBase::GetKeyPath(), RegistryKey::Mode::Read))
        return true;
    SettingsStorageBase::ShowRegistryError();
    return false;
}

bool OpenForWriting(RegistryKey& key) {
    if (key.Open(SettingsStorageBase::GetRootKey(), SettingsStorageBase::GetKeyPath(), RegistryKey::Mode::Create))
        return true;
    SettingsStorageBase::ShowRegistryError();
    return false;
}

// A value that is missing keeps the default; one of a foreign type, or a failed read, is a registry error.
template <class T> void Accept(RegistryKey::Read outcome, const T& readValue, T& result) {
    if (outcome == RegistryKey::Read::Ok)
        result = readValue;
    else if (outcome != RegistryKey::Read::Missing)
        SettingsStorageBase::ShowRegistryError();
}
} // namespace

void SettingsStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    rootKey_ = root;
    keyPath_ = keyPath;
    initialized_ = true;
}

bool SettingsStorageBase::IsInitialized() {
    return initialized_;
}
HKEY SettingsStorageBase::GetRootKey() {
    return rootKey_;
}
std::wstring SettingsStorageBase::GetKeyPath() {
    return keyPath_;
}

bool SettingsStorageBase::ReadBoolValue(const std::wstring& name, bool defaultValue) {
    if (!initialized_)
        return defaultValue;
    RegistryKey key;
    if (!OpenForReading(key))
        return defaultValue;
    DWORD stored = 0;
    DWORD result = defaultValue ? 1 : 0;
    Accept(key.ReadDword(name, stored), stored, result);
    return result != 0;
}

void SettingsStorageBase::WriteBoolValue(const std::wstring& name, bool value) {
    WriteIntegerValue(name, value ? 1 : 0);
}

int SettingsStorageBase::ReadIntegerValue(const std::wstring& name, int defaultValue) {
    if (!initialized_)
        return defaultValue;
    RegistryKey key;
    if (!OpenForReading(key))
        return defaultValue;
    DWORD stored = 0;
    DWORD result = static_cast<DWORD>(defaultValue);
    Accept(key.ReadDword(name, stored), stored, result);
    return static_cast<int>(result);
}

void SettingsStorageBase::WriteIntegerValue(const std::wstring& name, int value) {
    if (!initialized_)
        return;
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteDword(name, static_cast<DWORD>(value)))
        ShowRegistryError();
}

std::wstring SettingsStorageBase::ReadStringValue(const std::wstring& name, const std::wstring& defaultValue) {
    if (!initialized_)
        return defaultValue;
    RegistryKey key;
    if (!OpenForReading(key))
        return defaultValue;
    std::wstring stored;
    std::wstring result = defaultValue;
    Accept(key.ReadString(name, stored), stored, result);
    return result;
}

void SettingsStorageBase::WriteStringValue(const std::wstring& name, const std::wstring& value) {
    if (!initialized_)
        return;
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteString(name, value))
        ShowRegistryError();
}

std::wstring SettingsStorageBase::GetUserString() {
    if (!initialized_)
        return {};
    RegistryKey key;
    if (!OpenForWriting(key))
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
    if (!initialized_)
        return {};
    RegistryKey key;
    if (!OpenForReading(key))
        return {};
    std::wstring stored;
    std::wstring result;
    Accept(key.ReadString(kUserIdValue, stored), stored, result);
    return result;
}

void SettingsStorageBase::ShowRegistryError() {
    ReportRegistryError();
}
