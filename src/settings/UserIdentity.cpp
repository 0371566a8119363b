#include "settings/UserIdentity.h"

#include <cstdio>

namespace {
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

std::uint32_t DrawRandomKey(const std::function<std::uint32_t()>& nextWord) {
    for (;;) {
        const std::uint32_t key = nextWord() & 0x7FFFFFFFu;
        if (key != 0x7FFFFFFFu)
            return key;
    }
}
