#include "platform/Files.h"

#include <windows.h>

#include <atomic>

#include "platform/Unique.h"

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& path, std::size_t limit) {
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    UniqueHandle file(opened);
    LARGE_INTEGER size{};
    // One read takes at most 4 GiB; every caller's limit is far below.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > limit || size.QuadPart > 0x7FFFFFFF)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

std::vector<std::wstring> ListFiles(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileExW((folder + L"\\" + pattern).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (found == INVALID_HANDLE_VALUE)
        return names;
    UniqueFind search(found);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(search.get(), &entry));
    return names;
}

namespace {
// In the final name's folder, so that the rename stays inside one folder (and one volume), and of a form no reader of
// a folder takes for a file of its own, nor a watcher of the folder for the picture itself: "~glimmet-<pid>-<n>.tmp".
std::wstring TemporaryNameFor(const std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    return folder + L"~glimmet-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

bool WriteAndFlush(HANDLE file, const std::vector<std::uint8_t>& bytes) {
    DWORD written = 0;
    return bytes.size() <= 0xFFFFFFFFu &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file);
}
} // namespace

bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    const std::wstring temporary = TemporaryNameFor(path);
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool complete = WriteAndFlush(file, bytes);
    DWORD error = complete ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file) && complete) {
        error = GetLastError();
        complete = false;
    }
    // The old file is replaced in one step, and only by a complete new one: a kill or a full disk before this line
    // leaves it as it was.
    if (complete && !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        complete = false;
    }
    if (!complete) {
        DeleteFileW(temporary.c_str());
        // The caller asks GetLastError why: the write's reason, not the clean-up's.
        SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    }
    return complete;
}

bool DirectoryExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
