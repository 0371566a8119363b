#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Unique.h"

// Where the history lives in the registry: the subkey "History" of the settings key, one entry key per upload. The
// class state is set once by Initialize; every operation of HistoryStorage makes its own short-lived accessor (an
// instance of this class) and shares no open key with any other call.
class HistoryStorageBase {
public:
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
    enum class Opened { Ok, Missing, Failed };

    HistoryStorageBase() = default;
    HistoryStorageBase(const HistoryStorageBase&) = delete;
    HistoryStorageBase& operator=(const HistoryStorageBase&) = delete;

    // Opens "History" itself, never creating it.
    Opened OpenHistory(Access access);
    HKEY History() const { return history_.get(); }
    // An entry key below the open "History" key.
    Opened OpenEntry(const std::wstring& name, Access access, UniqueHkey& entry) const;
    // An entry key by its full path, created with the keys on the way when missing.
    static bool CreateEntry(const std::wstring& name, UniqueHkey& entry);
    // Names of the open key's subkeys or values, in the registry's order.
    bool ListEntryNames(std::vector<std::wstring>& names) const;
    bool ListValueNames(std::vector<std::wstring>& names) const;
    bool CountEntries(DWORD& count) const;
    // Deletes an entry key of the open "History" key; false when the registry refuses (the key does not exist).
    bool DeleteEntry(const std::wstring& name) const;

private:
    UniqueHkey history_;

    static HKEY rootKey_;
    static std::wstring keyPath_;
    static bool initialized_;
};
