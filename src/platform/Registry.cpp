#include "platform/Registry.h"

#include <cstring>

namespace {
RegistryKey::Opened OutcomeOf(LSTATUS status) {
    switch (status) {
    case ERROR_SUCCESS:
        return RegistryKey::Opened::Ok;
    case ERROR_FILE_NOT_FOUND:
        return RegistryKey::Opened::Missing;
    case ERROR_ACCESS_DENIED:
        return RegistryKey::Opened::Refused;
    default:
        return RegistryKey::Opened::Failed;
    }
}

// Both listings read names into one buffer as long as the longest name the key reports.
template <class Enumerate>
bool ListNames(HKEY key, bool values, std::vector<std::wstring>& names, Enumerate enumerate) {
    DWORD subkeys = 0, longestSubkey = 0, valueCount = 0, longestValue = 0;
    if (!key || RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &valueCount,
                                 &longestValue, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD count = values ? valueCount : subkeys;
    std::vector<wchar_t> buffer((values ? longestValue : longestSubkey) + 2);
    names.reserve(names.size() + count);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LSTATUS status = enumerate(key, index, buffer.data(), &length);
        if (status == ERROR_NO_MORE_ITEMS)
            return true;
        if (status == ERROR_MORE_DATA) {
            // A longer name appeared since the size query: ask again with room for it.
            buffer.resize(buffer.size() * 2 + 256);
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS)
            return false;
        names.emplace_back(buffer.data(), length);
    }
}
} // namespace

bool RegistryKey::Open(HKEY root, const std::wstring& path, Mode mode) {
    return TryOpen(root, path, mode) == Opened::Ok;
}

RegistryKey::Opened RegistryKey::TryOpen(HKEY root, const std::wstring& path, Mode mode) {
    if (mode != Mode::Create)
        return OpenWithRights(root, path, mode == Mode::Write ? kWriteAccess : kReadAccess);
    const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess,
                                           nullptr, key_.put(), nullptr);
    if (status != ERROR_SUCCESS)
        key_.release();
    return OutcomeOf(status);
}

RegistryKey::Opened RegistryKey::OpenWithRights(HKEY root, const std::wstring& path, REGSAM rights) {
    const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, rights, key_.put());
    if (status != ERROR_SUCCESS)
        key_.release();
    return OutcomeOf(status);
}

bool RegistryKey::HasValue(const std::wstring& name) const {
    return key_ && RegQueryValueExW(key_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

RegistryKey::Read RegistryKey::ReadDword(const std::wstring& name, DWORD& value) const {
    if (!key_)
        return Read::Failed;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    LSTATUS status = RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return Read::Missing;
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof data)))
        return Read::WrongType;
    if (status != ERROR_SUCCESS)
        return Read::Failed;
    value = data;
    return Read::Ok;
}

RegistryKey::Read RegistryKey::ReadString(const std::wstring& name, std::wstring& value, DWORD* type) const {
    if (!key_)
        return Read::Failed;
    // Most values fit the first buffer, so a read is one registry call.
    wchar_t small[256];
    std::vector<wchar_t> large;
    wchar_t* buffer = small;
    DWORD capacity = sizeof small;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD stored = 0;
        DWORD size = capacity;
        LSTATUS status =
            RegQueryValueExW(key_.get(), name.c_str(), nullptr, &stored, reinterpret_cast<BYTE*>(buffer), &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return Read::Missing;
        if (status == ERROR_MORE_DATA) {
            // The value may grow between two reads: try again with room for what it holds now.
            large.assign(size / sizeof(wchar_t) + 1, L'\0');
            buffer = large.data();
            capacity = static_cast<DWORD>(large.size() * sizeof(wchar_t));
            continue;
        }
        if (status != ERROR_SUCCESS)
            return Read::Failed;
        if (stored != REG_SZ && stored != REG_EXPAND_SZ)
            return Read::WrongType;
        if (type)
            *type = stored;
        // Stored strings need not carry their terminator, and may carry several: the text ends at the first one.
        const size_t count = size / sizeof(wchar_t);
        size_t length = 0;
        while (length < count && buffer[length] != L'\0')
            ++length;
        value.assign(buffer, length);
        return Read::Ok;
    }
    return Read::Failed;
}

RegistryKey::Read RegistryKey::ReadBinary(const std::wstring& name, void* data, DWORD size) const {
    if (!key_)
        return Read::Failed;
    std::vector<BYTE> bytes(size);
    DWORD type = 0;
    DWORD stored = size;
    LSTATUS status = RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, bytes.data(), &stored);
    if (status == ERROR_FILE_NOT_FOUND)
        return Read::Missing;
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && (type != REG_BINARY || stored != size)))
        return Read::WrongType;
    if (status != ERROR_SUCCESS)
        return Read::Failed;
    std::memcpy(data, bytes.data(), size);
    return Read::Ok;
}

bool RegistryKey::WriteDword(const std::wstring& name, DWORD value) {
    return key_ && RegSetValueExW(key_.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
}

bool RegistryKey::WriteString(const std::wstring& name, const std::wstring& value) {
    DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return key_ && RegSetValueExW(key_.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  size) == ERROR_SUCCESS;
}

bool RegistryKey::WriteBinary(const std::wstring& name, const void* data, DWORD size) {
    return key_ && RegSetValueExW(key_.get(), name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data), size) ==
                       ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::wstring& name) {
    if (!key_)
        return false;
    LSTATUS status = RegDeleteValueW(key_.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::ListSubkeyNames(std::vector<std::wstring>& names) const {
    return ListNames(key_.get(), false, names, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool RegistryKey::ListValueNames(std::vector<std::wstring>& names) const {
    return ListNames(key_.get(), true, names, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool RegistryKey::CountSubkeys(DWORD& count) const {
    return key_ && RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteSubtree(const std::wstring& name) {
    return key_ && !name.empty() && RegDeleteTreeW(key_.get(), name.c_str()) == ERROR_SUCCESS;
}

bool RegistryKey::CopyTreeInto(RegistryKey& target) const {
    return key_ && target.key_ && RegCopyTreeW(key_.get(), nullptr, target.key_.get()) == ERROR_SUCCESS;
}

bool RegistryKey::NotifyChanges(HANDLE event, DWORD filter) const {
    return key_ && RegNotifyChangeKeyValue(key_.get(), TRUE, filter, event, TRUE) == ERROR_SUCCESS;
}
