#include "settings/StoredValues.h"

#include "settings/RegistryError.h"
#include "settings/StorageLocation.h"

namespace {
// A value that is missing keeps the default; one of a foreign type, or a failed read, is a registry error.
template <class T> T Accept(RegistryKey::Read outcome, const T& readValue, const T& defaultValue) {
    if (outcome == RegistryKey::Read::Ok)
        return readValue;
    if (outcome != RegistryKey::Read::Missing)
        ReportRegistryError();
    return defaultValue;
}
} // namespace

StoredValues::StoredValues(std::wstring subkey, UnopenedKey unopened)
    : subkey_(std::move(subkey)), unopened_(unopened) {}

bool StoredValues::OpenForReading(RegistryKey& key) const {
    if (!IsStorageKeyRecorded())
        return false;
    // Reads never create the key.
    if (key.Open(StorageKeyRoot(), StorageKeyPath(subkey_), RegistryKey::Mode::Read))
        return true;
    if (unopened_ == UnopenedKey::IsError)
        ReportRegistryError();
    return false;
}

bool StoredValues::OpenForWriting(RegistryKey& key) const {
    if (!IsStorageKeyRecorded())
        return false;
    if (key.Open(StorageKeyRoot(), StorageKeyPath(subkey_), RegistryKey::Mode::Create))
        return true;
    ReportRegistryError();
    return false;
}

DWORD StoredValues::ReadDword(const std::wstring& name, DWORD defaultValue) const {
    RegistryKey key;
    if (!OpenForReading(key))
        return defaultValue;
    DWORD stored = 0;
    return Accept(key.ReadDword(name, stored), stored, defaultValue);
}

std::wstring StoredValues::ReadString(const std::wstring& name, const std::wstring& defaultValue) const {
    RegistryKey key;
    if (!OpenForReading(key))
        return defaultValue;
    std::wstring stored;
    return Accept(key.ReadString(name, stored), stored, defaultValue);
}

void StoredValues::WriteDword(const std::wstring& name, DWORD value) const {
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteDword(name, value))
        ReportRegistryError();
}

void StoredValues::WriteString(const std::wstring& name, const std::wstring& value) const {
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteString(name, value))
        ReportRegistryError();
}
