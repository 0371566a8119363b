#include "history/Outbox.h"

#include <windows.h>
#include <shellapi.h>

#include "history/OutboxRoom.h"
#include "platform/Files.h"
#include "platform/Unique.h"

namespace {
// The outbox's own pictures directly in the folder; subfolders, foreign, hidden and system files are left alone.
std::vector<OutboxFile> ListHeld(const std::wstring& folder) {
    std::vector<OutboxFile> files;
    WIN32_FIND_DATAW entry{};
    HANDLE found =
        FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (found == INVALID_HANDLE_VALUE)
        return files;
    UniqueFind search(found);
    do {
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        if (!IsOutboxPictureName(entry.cFileName))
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

// Moves the file into the folder under its own name, or a numbered one when that is taken; the new path, or empty
// text when it could not be moved.
std::wstring MoveInto(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty())
        return {};
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring name = FileNameOf(path);
    for (int number = 1; number < 100; ++number) {
        const std::wstring target = folder + L"\\" + NumberedName(name, number);
        if (MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
            return target;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            return {};
    }
    return {};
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

PictureFiles::Kept Outbox::KeepForLater(const std::wstring& path, std::wstring& keptAt) {
    keptAt = path;
    WIN32_FILE_ATTRIBUTE_DATA picture{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &picture))
        return Kept::No;
    const std::uint64_t bytes = (static_cast<std::uint64_t>(picture.nFileSizeHigh) << 32) | picture.nFileSizeLow;
    // The bound counts the pictures that waited before this one.
    std::vector<OutboxFile> others = ListHeld(folder_);
    const std::wstring name = FileNameOf(path);
    for (size_t i = 0; i < others.size(); ++i) {
        if (CompareStringOrdinal(others[i].name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (OutboxHasRoomFor(others, bytes))
        return Kept::Yes;
    const std::wstring moved = MoveInto(path, overflowFolder_);
    if (moved.empty())
        return Kept::No;
    keptAt = moved;
    return Kept::Full;
}

bool Outbox::SetAsideRefused(const std::wstring& path) {
    return !MoveInto(path, folder_ + L"\\Refused").empty();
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
