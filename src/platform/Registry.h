#pragma once
#include <windows.h>

#include <string>

#include "platform/Unique.h"

// One open registry key. Every call reports its outcome; nothing is thrown.
class RegistryKey {
public:
    enum class Read {
        Ok,
        Missing,   // no such value: the caller's default stands
        WrongType, // the value exists with a type this read does not accept
        Failed,    // any other registry failure
    };

    // The rights a key is opened with: no more than its calls need, since a locked-down machine refuses wider ones
    // even to a program that only reads.
    enum class Mode {
        Read,   // query values, list subkeys
        Write,  // also set and delete values, create subkeys
        Create, // Write, making the key when it is missing
    };
    [[nodiscard]] bool Open(HKEY root, const std::wstring& path, Mode mode);
    static constexpr REGSAM kReadAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;
    static constexpr REGSAM kWriteAccess = KEY_READ | KEY_WRITE;

    bool HasValue(const std::wstring& name) const;
    // REG_DWORD only.
    Read ReadDword(const std::wstring& name, DWORD& value) const;
    // REG_SZ or REG_EXPAND_SZ, the latter not expanded.
    Read ReadString(const std::wstring& name, std::wstring& value) const;
    [[nodiscard]] bool WriteDword(const std::wstring& name, DWORD value);
    [[nodiscard]] bool WriteString(const std::wstring& name, const std::wstring& value);
    // Removing a value that does not exist succeeds.
    [[nodiscard]] bool DeleteValue(const std::wstring& name);

    HKEY get() const { return key_.get(); }

private:
    UniqueHkey key_;
};
