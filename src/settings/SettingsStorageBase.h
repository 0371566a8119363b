#pragma once
#include <windows.h>

#include <string>

// The settings key "SOFTWARE\Glimmet" under HKEY_LOCAL_MACHINE: the storage key itself (StorageLocation.h), whose
// values it reads and writes as StoredValues does, a key that cannot be opened for reading being a registry error.
// Before Initialize, reads give their defaults and writes are dropped silently. Any registry failure ends in
// ShowRegistryError.
class SettingsStorageBase {
public:
    // Records where the key lives, for every storage class.
    static void Initialize(HKEY root, const std::wstring& keyPath);
    static bool IsInitialized();
    static HKEY GetRootKey();
    static std::wstring GetKeyPath();

    static bool ReadBoolValue(const std::wstring& name, bool defaultValue);
    static void WriteBoolValue(const std::wstring& name, bool value);
    static int ReadIntegerValue(const std::wstring& name, int defaultValue);
    static void WriteIntegerValue(const std::wstring& name, int value);
    static std::wstring ReadStringValue(const std::wstring& name, const std::wstring& defaultValue);
    static void WriteStringValue(const std::wstring& name, const std::wstring& value);

    // Makes sure "UserID" exists, rebuilds and stores "UserString", and returns it.
    static std::wstring GetUserString();
    // The stored "UserID", or empty text; never generates one.
    static std::wstring GetUserID();

    static void ShowRegistryError();
};
