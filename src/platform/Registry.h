#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Unique.h"

// One open registry key. Every call reports its outcome; nothing is thrown.
class RegistryKey {
public:
    enum class Read {
        Ok,
        Missing,   // no such value: the caller's default stands
        WrongType, // the value exists with a type or size this read does not accept
        Failed,    // any other registry failure
    };

    // The rights a key is opened with: no more than its calls need, since a locked-down machine refuses wider ones
    // even to a program that only reads.
    enum class Mode {
        Read,   // query values, list subkeys
        Write,  // also set and delete values, create subkeys
        Create, // Write, making the key and the keys on its way when they are missing
    };
    enum class Opened {
        Ok,
        Missing, // the key (or a key on its way) does not exist
        Refused, // the rights asked for are not granted
        Failed,  // any other registry failure
    };
    static constexpr REGSAM kReadAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    static constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;

    // `root` may be a predefined key or another open key, `path` relative to it. A key already open is closed first.
    [[nodiscard]] bool Open(HKEY root, const std::wstring& path, Mode mode);
    // As Open, telling a key that does not exist from any other failure.
    [[nodiscard]] Opened TryOpen(HKEY root, const std::wstring& path, Mode mode);
    // With exactly these rights (a registry view, KEY_NOTIFY, KEY_CREATE_SUB_KEY...); never makes the key.
    [[nodiscard]] Opened OpenWithRights(HKEY root, const std::wstring& path, REGSAM rights);
    void Close() { key_.reset(); }
    bool IsOpen() const { return static_cast<bool>(key_); }

    bool HasValue(const std::wstring& name) const;
    // REG_DWORD only.
    Read ReadDword(const std::wstring& name, DWORD& value) const;
    // REG_SZ or REG_EXPAND_SZ, the latter not expanded; `type`, when given, tells which.
    Read ReadString(const std::wstring& name, std::wstring& value, DWORD* type = nullptr) const;
    // REG_BINARY of exactly `size` bytes; `data` is left alone unless the read is Ok.
    Read ReadBinary(const std::wstring& name, void* data, DWORD size) const;
    [[nodiscard]] bool WriteDword(const std::wstring& name, DWORD value);
    [[nodiscard]] bool WriteString(const std::wstring& name, const std::wstring& value);
    [[nodiscard]] bool WriteBinary(const std::wstring& name, const void* data, DWORD size);
    // Removing a value that does not exist succeeds.
    [[nodiscard]] bool DeleteValue(const std::wstring& name);

    // Names of the subkeys or of the values, appended in the registry's order.
    [[nodiscard]] bool ListSubkeyNames(std::vector<std::wstring>& names) const;
    [[nodiscard]] bool ListValueNames(std::vector<std::wstring>& names) const;
    [[nodiscard]] bool CountSubkeys(DWORD& count) const;
    // Deletes a subkey with everything below it; false when the registry refuses, as for a subkey that does not
    // exist. An empty name is refused: it would empty this key itself.
    [[nodiscard]] bool DeleteSubtree(const std::wstring& name);
    // Copies every value and subkey of this key into `target`; false when the registry did not copy all of it.
    [[nodiscard]] bool CopyTreeInto(RegistryKey& target) const;
    // Signals `event` once, at the next change of the kinds in `filter` (REG_NOTIFY_CHANGE_*) in this key or below.
    [[nodiscard]] bool NotifyChanges(HANDLE event, DWORD filter) const;

    HKEY get() const { return key_.get(); }

private:
    UniqueHkey key_;
};
