// A value of the old history key, read the way the history's upgrade reads it: the record exists exactly when the
// "dateTime" item parses, its time is finite and reads back from its own decimal text, the image id is the "url"
// item, and from 1.0 on the time's key name has 19 digits in upload order.
// Input: the first UTF-16LE unit is the locale's decimal separator, the rest the value's text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "history/HistoryKeyName.h"
#include "history/OldHistoryFormat.h"

namespace {
bool IsNumberCharacter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || c == L'e' || c == L'E' || c == L'+' || c == L'-' || c == L' ' || c == L'\t';
}

// The shortest text of the value that reads back, with the given separator.
std::wstring DecimalText(double value, wchar_t separator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    std::wstring text;
    for (const char* c = buffer; *c; ++c)
        text += *c == '.' ? separator : static_cast<wchar_t>(*c);
    return text;
}

void CheckKeyNames(double time) {
    if (!(time >= 1.0))
        return;
    const std::wstring name = UploadTimeToKeyName(time);
    FUZZ_CHECK(name.size() == 19);
    const double later = std::nextafter(time, INFINITY);
    if (std::isfinite(later))
        FUZZ_CHECK(name < UploadTimeToKeyName(later));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const wchar_t separator = static_cast<wchar_t>(data[0] | data[1] << 8);
    std::wstring text;
    for (std::size_t i = 2; i < size; i += 2)
        text += static_cast<wchar_t>(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0));

    const std::optional<std::wstring> dateTime = FindOldHistoryItem(text, L"dateTime");
    const std::optional<std::wstring> url = FindOldHistoryItem(text, L"url");
    FUZZ_CHECK(FindOldHistoryItem(text, L"DATETIME") == dateTime);
    for (const std::optional<std::wstring>& item : {dateTime, url})
        FUZZ_CHECK(!item || item->find(L'|') == std::wstring::npos);

    const std::optional<OldHistoryRecord> record = ParseOldHistoryValue(text, separator);
    FUZZ_CHECK(record.has_value() == (dateTime && ParseOldUploadTime(*dateTime, separator)));
    if (!record)
        return 0;
    FUZZ_CHECK(std::isfinite(record->uploadTime));
    FUZZ_CHECK(record->uploadTime == *ParseOldUploadTime(*dateTime, separator));
    FUZZ_CHECK(record->imageId == url.value_or(std::wstring()));
    if (!IsNumberCharacter(separator)) {
        const std::optional<double> again = ParseOldUploadTime(DecimalText(record->uploadTime, separator), separator);
        FUZZ_CHECK(again && *again == record->uploadTime);
    }
    CheckKeyNames(record->uploadTime);
    return 0;
}
