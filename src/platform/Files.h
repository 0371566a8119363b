#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole file, when it can be read and is no larger than `limit` bytes. Others may read or delete it meanwhile.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& path, std::size_t limit);
// The names of the files (not the folders) directly inside `folder` that match the pattern; none when the folder
// cannot be read.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const wchar_t* pattern = L"*");

// Writes the whole file in one call, replacing any file of that name. A failed write removes what it left behind,
// so no truncated picture stays on disk; GetLastError then tells why.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
bool DirectoryExists(const std::wstring& path);
