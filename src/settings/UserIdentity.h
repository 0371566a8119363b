#pragma once
#include <cstdint>
#include <string>

// The installation's user id: two 8-digit upper-case hexadecimal halves with leading zeros.
std::wstring FormatUserId(std::uint32_t first, std::uint32_t second);

// The identity query text sent to the help page and stored at every start.
std::wstring BuildUserString(const std::wstring& fileVersion, const std::wstring& userId);

// The process's pseudo-random generator: seeded once from the clock, it draws the user id and the upload keys.
void SeedRandom(std::uint64_t seed);
// A pseudo-random integer from 0 to 2147483646.
std::uint32_t NextRandomKey();
