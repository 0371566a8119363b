#include "recognition/RecognisedText.h"

namespace {
bool IsSpace(wchar_t c) {
    // The recogniser's own spaces, tabs and the no-break and other Unicode spaces alike.
    return c == L' ' || c == L'\t' || c == 0xA0 || c == 0x2007 || c == 0x202F || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x3000 || c == L'\f' || c == L'\v';
}
bool IsLineEnd(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029;
}
} // namespace

std::wstring ClipboardTextOf(const std::wstring& recognised) {
    std::wstring text, line;
    bool spaceWaiting = false;
    auto endLine = [&] {
        if (line.empty())
            return;
        if (!text.empty())
            text += L"\r\n";
        text += line;
        line.clear();
    };
    for (wchar_t c : recognised) {
        if (IsLineEnd(c)) {
            endLine();
            spaceWaiting = false;
        } else if (IsSpace(c)) {
            spaceWaiting = !line.empty();
        } else if (c >= 0x20) { // control characters are dropped
            if (spaceWaiting)
                line += L' ';
            spaceWaiting = false;
            line += c;
        }
    }
    endLine();
    return text;
}

std::wstring FirstLineOf(const std::wstring& text) {
    const std::wstring::size_type end = text.find_first_of(L"\r\n");
    return end == std::wstring::npos ? text : text.substr(0, end);
}
