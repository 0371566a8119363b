// Test fixtures: glimmet_faultfs (the full folder the failed write goes to)
// The one way the program writes a file: a temporary name beside it, flushed, then renamed over the old file.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace {
std::wstring FreshFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring WindowsPath(const std::string& unixPath) {
    std::wstring path = L"Z:";
    for (char c : unixPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return path;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string Content(const std::wstring& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, 1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

void RemoveFolder(const std::wstring& folder) {
    for (const std::wstring& name : ListFiles(folder))
        DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
}
} // namespace

TEST(WriteWholeFile, ReplacesTheOldFileWholeAndLeavesNoOtherName) {
    const std::wstring folder = FreshFolder(L"glimmet-files-");
    const std::wstring path = folder + L"\\note.cmnt";
    ASSERT_TRUE(WriteWholeFile(path, Bytes("the old, longer text")));
    ASSERT_TRUE(WriteWholeFile(path, Bytes("new")));
    EXPECT_EQ(Content(path), "new");
    EXPECT_EQ(ListFiles(folder), std::vector<std::wstring>{L"note.cmnt"});
    RemoveFolder(folder);
}

// A full disk refuses the new bytes: the old file stays under its name, and the temporary one is gone. (A write in
// place would have cut the old file to nothing first and then removed it.)
TEST(WriteWholeFile, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::wstring full = WindowsPath(GLIMMET_FAULT_FOLDERS) + L"\\full";
    if (GetFileAttributesW((WindowsPath(GLIMMET_FAULT_FOLDERS) + L"\\ready").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no full folder: the faultfs.setup fixture could not mount it";
    // An empty file still fits on a full disk: it takes no block.
    const std::wstring path = full + L"\\glimmet-old-" + std::to_wstring(GetCurrentProcessId()) + L".cmnt";
    HANDLE old = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    CloseHandle(old);
    const std::vector<std::wstring> before = ListFiles(full);

    EXPECT_FALSE(WriteWholeFile(path, std::vector<std::uint8_t>(256 * 1024, 0x5A)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the old file is still there";
    EXPECT_EQ(ListFiles(full), before) << "no temporary file stays";
    DeleteFileW(path.c_str());
}
