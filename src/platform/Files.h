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

// Writes the whole file under a temporary name in the same folder, flushes it, then renames it over any file of that
// name. A failed write leaves the old file as it was and removes what it left behind, so no truncated file ever
// stands under the final name; GetLastError then tells why. Every file the program writes goes through here.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
bool DirectoryExists(const std::wstring& path);
