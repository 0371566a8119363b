#include "history/Outbox.h"

#include <windows.h>
#include <shellapi.h>

#include "history/OutboxRoom.h"
#include "platform/Files.h"
#include "platform/Unique.h"

namespace {
std::vector<OutboxFile> ListHeld(const std::wstring& folder) {
    std::vector<OutboxFile> files;
    WIN32_FIND_DATAW entry{};
    HANDLE found =
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE)
        return files;
    UniqueFind search(found);
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        OutboxFile file;
        file.name = entry.cFileName;
        file.bytes = (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        file.writeTime = (static_cast<std::uint64_t>(entry.ftLastWriteTime.dwHighDateTime) << 32) |
                         entry.ftLastWriteTime.dwLowDateTime;
        files.push_back(std::move(file));
    } while (FindNextFileW(search.get(), &entry));
    return files;
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// name.jpg, then "name (2).jpg", "name (3).jpg"...
std::wstring NumberedName(const std::wstring& name, int number) {
    if (number < 2)
        return name;
    const size_t dot = name.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    return stem + L" (" + std::to_wstring(number) + L")" + extension;
}
} // namespace

std::optional<std::string> Outbox::ReadPicture(const std::wstring& path) {
    // A screenshot is far below 2 GiB; the service refuses anything near it anyway.
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, 0x7FFFFFFF);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Outbox::DeletePicture(const std::wstring& path) {
    DeleteFileW(path.c_str());
}

PictureFiles::Kept Outbox::KeepForLater(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA picture{};
    if (folder_.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &picture))
        return Kept::No;
    CreateDirectoryW(folder_.c_str(), nullptr);
    const std::uint64_t bytes = (static_cast<std::uint64_t>(picture.nFileSizeHigh) << 32) | picture.nFileSizeLow;
    if (!OutboxHasRoomFor(ListHeld(folder_), bytes))
        return Kept::Full;
    const std::wstring name = FileNameOf(path);
    for (int number = 1; number < 100; ++number) {
        const std::wstring target = folder_ + L"\\" + NumberedName(name, number);
        if (MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            return Kept::Yes;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            return Kept::No;
    }
    return Kept::No;
}

std::vector<std::wstring> Outbox::WaitingPictures() const {
    std::vector<OutboxFile> files = ListHeld(folder_);
    SortOldestFirst(files);
    std::vector<std::wstring> paths;
    paths.reserve(files.size());
    for (const OutboxFile& file : files)
        paths.push_back(folder_ + L"\\" + file.name);
    return paths;
}

std::size_t Outbox::Count() const {
    return ListHeld(folder_).size();
}

void Outbox::OpenFolder() const {
    if (DirectoryExists(folder_))
        ShellExecuteW(nullptr, L"open", folder_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
