#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The installation's user id: two 8-digit upper-case hexadecimal halves with leading zeros.
std::wstring FormatUserId(std::uint32_t first, std::uint32_t second);

// The identity query text sent to the help page and stored at every start.
std::wstring BuildUserString(const std::wstring& fileVersion, const std::wstring& userId);

// A uniform integer from 0 to 2147483646 out of uniformly random 32-bit words: the low 31 bits of a word, drawing
// again for a word whose low 31 bits are all ones. The user id and the upload keys are drawn so from the system's
// cryptographic generator (settings/SystemRandom.h): the key is the only proof of owning an upload.
std::uint32_t DrawRandomKey(const std::function<std::uint32_t()>& nextWord);
