#pragma once
#include <windows.h>

#include <string>

#include "platform/Registry.h"

// Single values of the storage key or one of its subkeys (StorageKeyPath), as the settings and the hotkeys keep them.
// Every call opens the key, touches one value and closes it again; nothing is cached. Before the key is recorded,
// reads give their defaults and writes are dropped silently. A missing value keeps the default; a value of a foreign
// type, a failed read or write, or a key that cannot be opened for writing ends in ReportRegistryError, and the call
// finishes with its default.
class StoredValues {
public:
    // What a key that cannot be opened for reading means: a registry error (the settings key, which the first start
    // makes), or only that the defaults stand (a subkey that appears with its first write).
    enum class UnopenedKey { IsError, GivesDefaults };
    StoredValues(std::wstring subkey, UnopenedKey unopened);

    [[nodiscard]] bool OpenForReading(RegistryKey& key) const;
    // Creates the key when it is missing.
    [[nodiscard]] bool OpenForWriting(RegistryKey& key) const;

    DWORD ReadDword(const std::wstring& name, DWORD defaultValue) const;
    std::wstring ReadString(const std::wstring& name, const std::wstring& defaultValue) const;
    void WriteDword(const std::wstring& name, DWORD value) const;
    void WriteString(const std::wstring& name, const std::wstring& value) const;

private:
    std::wstring subkey_;
    UnopenedKey unopened_;
};
