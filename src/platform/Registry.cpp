#include "platform/Registry.h"

#include <vector>

bool RegistryKey::Open(HKEY root, const std::wstring& path, Mode mode) {
    LSTATUS status = mode == Mode::Create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                            kWriteAccess, nullptr, key_.put(), nullptr)
                                          : RegOpenKeyExW(root, path.c_str(), 0,
                                                          mode == Mode::Write ? kWriteAccess : kReadAccess, key_.put());
    if (status != ERROR_SUCCESS) {
        key_.release();
        return false;
    }
    return true;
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

RegistryKey::Read RegistryKey::ReadString(const std::wstring& name, std::wstring& value) const {
    if (!key_)
        return Read::Failed;
    // The value may grow between the size query and the read; ask again until both agree.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, nullptr, &size);
        if (status == ERROR_FILE_NOT_FOUND)
            return Read::Missing;
        if (status != ERROR_SUCCESS)
            return Read::Failed;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return Read::WrongType;
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD capacity = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &capacity);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status == ERROR_FILE_NOT_FOUND)
            return Read::Missing;
        if (status != ERROR_SUCCESS)
            return Read::Failed;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return Read::WrongType;
        // Stored strings need not carry their terminator, and may carry several: the text ends at the first one.
        size_t length = 0;
        size_t count = capacity / sizeof(wchar_t);
        while (length < count && buffer[length] != L'\0')
            ++length;
        value.assign(buffer.data(), length);
        return Read::Ok;
    }
    return Read::Failed;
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

bool RegistryKey::DeleteValue(const std::wstring& name) {
    if (!key_)
        return false;
    LSTATUS status = RegDeleteValueW(key_.get(), name.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
