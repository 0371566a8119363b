#include "history/OldHistoryFormat.h"

#include <charconv>
#include <cmath>

namespace {
wchar_t LowerAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameNameIgnoringCase(const std::wstring& text, size_t begin, size_t end, const std::wstring& name) {
    if (end - begin != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (LowerAscii(text[begin + i]) != LowerAscii(name[i]))
            return false;
    }
    return true;
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// [blanks] [sign] digits [separator digits] [e [sign] digits] [blanks], with a digit before or after the separator.
// The number is rebuilt in ASCII with "." so that the conversion does not depend on the C library's locale.
std::optional<double> ParseDecimal(const std::wstring& text, wchar_t separator) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    std::string ascii;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) {
        if (text[i] == L'-')
            ascii += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits)
        ascii += static_cast<char>(text[i]);
    if (i < n && text[i] == separator) {
        ascii += '.';
        for (++i; i < n && IsDigit(text[i]); ++i, ++digits)
            ascii += static_cast<char>(text[i]);
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ascii += 'e';
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-'))
            ascii += static_cast<char>(text[i++]);
        size_t exponentDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits)
            ascii += static_cast<char>(text[i]);
        if (exponentDigits == 0)
            return std::nullopt;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    double value = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::wstring> FindOldHistoryItem(const std::wstring& data, const std::wstring& name) {
    size_t begin = 0;
    while (begin <= data.size()) {
        size_t end = data.find(L'|', begin);
        if (end == std::wstring::npos)
            end = data.size();
        size_t equals = data.find(L'=', begin);
        if (equals != std::wstring::npos && equals < end && SameNameIgnoringCase(data, begin, equals, name))
            return data.substr(equals + 1, end - equals - 1);
        begin = end + 1;
    }
    return std::nullopt;
}

std::optional<double> ParseOldUploadTime(const std::wstring& text, wchar_t localeSeparator) {
    if (std::optional<double> value = ParseDecimal(text, localeSeparator))
        return value;
    const wchar_t other = localeSeparator == L',' ? L'.' : L',';
    std::wstring replaced = text;
    for (wchar_t& c : replaced) {
        if (c == other)
            c = localeSeparator;
    }
    return ParseDecimal(replaced, localeSeparator);
}

std::optional<OldHistoryRecord> ParseOldHistoryValue(const std::wstring& data, wchar_t localeSeparator) {
    std::optional<std::wstring> dateTime = FindOldHistoryItem(data, L"dateTime");
    if (!dateTime)
        return std::nullopt;
    std::optional<double> uploadTime = ParseOldUploadTime(*dateTime, localeSeparator);
    if (!uploadTime)
        return std::nullopt;
    OldHistoryRecord record;
    record.imageId = FindOldHistoryItem(data, L"url").value_or(std::wstring());
    record.uploadTime = *uploadTime;
    return record;
}
