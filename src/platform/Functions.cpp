#include "platform/Functions.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

std::wstring GetSpecialFolderPath(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE))
        return {};
    return path;
}

std::wstring GetExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetFileVersionStringOf(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return {};

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationsSize = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &translationsSize) ||
        translationsSize < sizeof(Translation))
        return {};

    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04X%04X\\FileVersion", translations[0].language,
                  translations[0].codePage);
    wchar_t* version = nullptr;
    UINT versionLength = 0;
    if (!VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&version), &versionLength) || !version)
        return {};
    // The length counts the terminator when there is one.
    std::wstring text(version, versionLength);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

std::wstring GetFileVersionString() {
    return GetFileVersionStringOf(GetExecutablePath());
}
