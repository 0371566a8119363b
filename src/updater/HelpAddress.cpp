#include "updater/HelpAddress.h"

#include <cstdio>
#include <cwctype>

namespace {
bool PlainInQuery(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' ||
           c == L'_' || c == L'~' || c == L'=' || c == L'&';
}

void AppendEscapedByte(std::wstring& out, unsigned byte) {
    wchar_t text[4];
    std::swprintf(text, 4, L"%%%02X", byte & 0xFF);
    out += text;
}

// One UTF-16 code point (a surrogate pair counts as one) as escaped UTF-8.
void AppendEscaped(std::wstring& out, char32_t c) {
    if (c < 0x80) {
        AppendEscapedByte(out, c);
    } else if (c < 0x800) {
        AppendEscapedByte(out, 0xC0 | (c >> 6));
        AppendEscapedByte(out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        AppendEscapedByte(out, 0xE0 | (c >> 12));
        AppendEscapedByte(out, 0x80 | ((c >> 6) & 0x3F));
        AppendEscapedByte(out, 0x80 | (c & 0x3F));
    } else {
        AppendEscapedByte(out, 0xF0 | (c >> 18));
        AppendEscapedByte(out, 0x80 | ((c >> 12) & 0x3F));
        AppendEscapedByte(out, 0x80 | ((c >> 6) & 0x3F));
        AppendEscapedByte(out, 0x80 | (c & 0x3F));
    }
}
} // namespace

std::wstring BuildHelpAddress(const std::wstring& siteUrl, const std::wstring& userString) {
    std::wstring address = siteUrl + L"/help/?";
    for (size_t i = 0; i < userString.size(); ++i) {
        const wchar_t c = userString[i];
        if (PlainInQuery(c)) {
            address += c;
            continue;
        }
        char32_t point = static_cast<char32_t>(c);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < userString.size() &&
            userString[i + 1] >= 0xDC00 && userString[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                    (static_cast<char32_t>(userString[i + 1]) - 0xDC00);
            ++i;
        }
        AppendEscaped(address, point);
    }
    return address;
}

bool HasInstallParameter(const std::wstring* parameters, int count) {
    for (int i = 0; i < count; ++i) {
        std::wstring upper = parameters[i];
        for (wchar_t& c : upper)
            c = static_cast<wchar_t>(std::towupper(c));
        if (upper.find(L"-INSTALL") != std::wstring::npos)
            return true;
    }
    return false;
}
