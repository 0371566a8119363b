#pragma once
#include <optional>
#include <string>

// Earlier versions kept each upload as one value of the "History" key: named after the request key, its text a list
// of name=value items separated by "|", of which "url" (the image id) and "dateTime" (the upload time, written with
// "." or "," as decimal separator) are used. Item names are matched without letter case; the first one wins.
struct OldHistoryRecord {
    std::wstring imageId;
    double uploadTime = 0;
};

// The value of the first item of that name, or nothing when no item has it.
std::optional<std::wstring> FindOldHistoryItem(const std::wstring& data, const std::wstring& name);

// Decimal text with the locale's separator; failing that, with every other separator ("." when the locale uses ",",
// otherwise ",") taken for the locale's. Nothing when neither parses to a finite number.
std::optional<double> ParseOldUploadTime(const std::wstring& text, wchar_t localeSeparator);

// Nothing when "dateTime" is missing or does not parse; a missing "url" gives an empty image id.
std::optional<OldHistoryRecord> ParseOldHistoryValue(const std::wstring& data, wchar_t localeSeparator);
