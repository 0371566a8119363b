#include "base/WebAddress.h"

#include <cwctype>

namespace {
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != prefix[i])
            return false;
    }
    return true;
}
} // namespace

bool IsWebAddress(const std::wstring& address) {
    size_t hostStart = 0;
    if (StartsWithNoCase(address, L"http://"))
        hostStart = 7;
    else if (StartsWithNoCase(address, L"https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= address.size() || address[hostStart] == L'/' || address[hostStart] == L':')
        return false;
    for (wchar_t c : address) {
        if (c <= 0x20 || c == 0x7F || c == L'"' || c == L'<' || c == L'>' || c == L'\\' || c == L'^' || c == L'`' ||
            c == L'{' || c == L'|' || c == L'}')
            return false;
    }
    return true;
}
