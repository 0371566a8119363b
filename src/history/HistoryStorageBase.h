#pragma once
#include <windows.h>

#include <string>

#include "platform/Registry.h"

// Where the history lives in the registry: the subkey "History" of the storage key (StorageLocation.h), one entry key
// per upload. The storage key is recorded by Initialize; every operation of HistoryStorage makes its own short-lived
// accessor (an instance of this class) and shares no open key with any other call.
class HistoryStorageBase {
public:
    // Records where the key lives, for every storage class.
    static void Initialize(HKEY root, const std::wstring& keyPath);
    static bool IsInitialized();
    // Null before Initialize.
    static HKEY GetRootKey();
    // keyPath + "\History", or empty text before Initialize.
    static std::wstring GetHistoryKeyPath();
    // keyPath + "\History\" + name, or empty text before Initialize.
    static std::wstring GetEntryKeyPath(const std::wstring& entryKeyName);
    static std::wstring UploadTimeToKeyName(double uploadTime);
    static void ShowRegistryError();

protected:
    enum class Access { Read, Full };
    using Opened = RegistryKey::Opened;

    HistoryStorageBase() = default;
    HistoryStorageBase(const HistoryStorageBase&) = delete;
    HistoryStorageBase& operator=(const HistoryStorageBase&) = delete;

    // Opens "History" itself, never creating it.
    Opened OpenHistory(Access access);
    RegistryKey& History() { return history_; }
    const RegistryKey& History() const { return history_; }
    // An entry key below the open "History" key.
    Opened OpenEntry(const std::wstring& name, Access access, RegistryKey& entry) const;
    // An entry key by its full path, created with the keys on the way when missing.
    static bool CreateEntry(const std::wstring& name, RegistryKey& entry);

private:
    RegistryKey history_;
};
