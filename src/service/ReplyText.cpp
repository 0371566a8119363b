#include "service/ReplyText.h"

#include <cctype>

#include "base/Utf8.h"

namespace {
// Windows code page 1251 from 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order, 0x98 is unassigned and
// kept as U+0098, as Windows does.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

enum class Charset { Utf8, Cp1251, Latin1 };

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Charset DeclaredCharset(const std::string& contentType) {
    const std::string header = Lower(contentType);
    std::size_t at = 0;
    // The parameter, not a "charset" inside another parameter's value: it follows a ';' and optional spaces.
    for (;;) {
        at = header.find(';', at);
        if (at == std::string::npos)
            return Charset::Utf8;
        std::size_t name = header.find_first_not_of(" \t", at + 1);
        at += 1;
        if (name == std::string::npos || header.compare(name, 8, "charset=") != 0)
            continue;
        std::size_t begin = name + 8;
        std::size_t end = header.find_first_of("; \t", begin);
        std::string value = header.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value == "windows-1251" || value == "cp1251" || value == "x-cp1251")
            return Charset::Cp1251;
        if (value == "iso-8859-1" || value == "latin1" || value == "iso_8859-1")
            return Charset::Latin1;
        return Charset::Utf8;
    }
}
} // namespace

std::wstring ReplyText(const std::string& body, const std::string& contentType) {
    const Charset charset = DeclaredCharset(contentType);
    if (charset == Charset::Utf8)
        return FromUtf8(body);
    std::wstring text;
    text.reserve(body.size());
    for (char c : body) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || charset == Charset::Latin1)
            text.push_back(static_cast<wchar_t>(byte));
        else if (byte >= 0xC0)
            text.push_back(static_cast<wchar_t>(0x0410 + (byte - 0xC0)));
        else
            text.push_back(static_cast<wchar_t>(kCp1251High[byte - 0x80]));
    }
    return text;
}
