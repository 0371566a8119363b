#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the whole file in one call, replacing any file of that name. A failed write removes what it left behind,
// so no truncated picture stays on disk.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
bool DirectoryExists(const std::wstring& path);
