#include "settings/UserIdentity.h"

#include <cstdio>
#include <random>

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

std::wstring Hex8(std::uint32_t value) {
    wchar_t text[9];
    std::swprintf(text, 9, L"%08X", static_cast<unsigned>(value));
    return text;
}
} // namespace

std::wstring FormatUserId(std::uint32_t first, std::uint32_t second) {
    return Hex8(first) + Hex8(second);
}

std::wstring BuildUserString(const std::wstring& fileVersion, const std::wstring& userId) {
    return L"ver=" + fileVersion + L"&UserID=" + userId + L"&" + L"affid=00000000" + L"&" + L"affsid=00000000";
}

void SeedRandom(std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    Generator().seed(sequence);
}

std::uint32_t NextRandomKey() {
    return std::uniform_int_distribution<std::uint32_t>(0, 2147483646u)(Generator());
}
