#pragma once
#include <windows.h>

#include <string>

// The hotkeys' registry key: the subkey "HotKeys" of the storage key (StorageLocation.h). Like the settings storage,
// every call opens the key, touches one value and closes it (StoredValues), and nothing is cached; unlike it, a key
// that cannot be opened is no error for a read (nothing exists there until the hotkey editor is first confirmed) and
// simply gives the default.
class HotKeyStorageBase {
public:
    // Records where the key lives, for every storage class.
    static void Initialize(HKEY root, const std::wstring& keyPath);
    static bool IsInitialized();
    // keyPath + "\HotKeys", or empty text before Initialize.
    static std::wstring GetKeyPath();
    static HKEY GetRootKey();

    // False before Initialize; true otherwise, also after a registry error (which has shown its box).
    static bool WriteCareLeftOrRightServiceKey(bool value);
    // False before Initialize; true when the key or the value is missing.
    static bool ReadCareLeftOrRightServiceKey();
    static bool WriteStringValue(const std::wstring& name, const std::wstring& value);
    // Empty before Initialize, or when the key or the value is missing.
    static std::wstring ReadStringValue(const std::wstring& name);

    static void ShowRegistryError();
};
