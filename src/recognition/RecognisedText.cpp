#include "recognition/RecognisedText.h"

#include <algorithm>
#include <cwctype>
#include <vector>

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

namespace {
// Cyrillic letters and the Latin ones they look like in UI faces; lower case "п" and "г" are the recogniser's own
// frequent confusions with "n" and "r".
constexpr wchar_t kLookAlikes[][2] = {
    {L'А', L'A'}, {L'В', L'B'}, {L'Е', L'E'}, {L'К', L'K'}, {L'М', L'M'}, {L'Н', L'H'}, {L'О', L'O'}, {L'Р', L'P'},
    {L'С', L'C'}, {L'Т', L'T'}, {L'Х', L'X'}, {L'У', L'Y'}, {L'а', L'a'}, {L'е', L'e'}, {L'о', L'o'}, {L'р', L'p'},
    {L'с', L'c'}, {L'у', L'y'}, {L'х', L'x'}, {L'к', L'k'}, {L'п', L'n'}, {L'г', L'r'}, {L'і', L'i'},
};

enum class Script { None, Latin, Cyrillic };

bool IsLatin(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool IsCyrillic(wchar_t c) {
    return c >= 0x400 && c <= 0x4FF;
}
wchar_t TwinOf(wchar_t c) {
    for (const auto& pair : kLookAlikes) {
        if (pair[0] == c)
            return pair[1];
        if (pair[1] == c)
            return pair[0];
    }
    return 0;
}

// The script a word's letters without a look-alike show; None when every letter has one (or there are none).
Script ScriptOf(const std::wstring& word) {
    bool latin = false, cyrillic = false;
    for (wchar_t c : word) {
        if (TwinOf(c))
            continue;
        latin = latin || IsLatin(c);
        cyrillic = cyrillic || IsCyrillic(c);
    }
    if (latin == cyrillic)
        return Script::None; // none, or both: left as read
    return latin ? Script::Latin : Script::Cyrillic;
}

void Convert(std::wstring& word, Script to) {
    for (wchar_t& c : word) {
        const wchar_t twin = TwinOf(c);
        if (twin && ((to == Script::Latin && IsCyrillic(c)) || (to == Script::Cyrillic && IsLatin(c))))
            c = twin;
    }
}

bool IsLetter(wchar_t c) {
    return IsLatin(c) || IsCyrillic(c);
}

std::wstring ConsistentLine(const std::wstring& line) {
    // Words are runs of letters; everything else stays where it is.
    struct Word {
        std::size_t at, length;
        Script script;
    };
    std::vector<Word> words;
    int latin = 0, cyrillic = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (!IsLetter(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && IsLetter(line[end]))
            ++end;
        const Script script = ScriptOf(line.substr(i, end - i));
        latin += script == Script::Latin;
        cyrillic += script == Script::Cyrillic;
        words.push_back({i, end - i, script});
        i = end;
    }
    const Script lineScript = latin == cyrillic ? Script::None : (latin > cyrillic ? Script::Latin : Script::Cyrillic);
    std::wstring out = line;
    // The nearest character other than a space on either side is a digit.
    auto nextToDigit = [&line](const Word& word) {
        std::size_t before = word.at, after = word.at + word.length;
        while (before > 0 && line[before - 1] == L' ')
            --before;
        while (after < line.size() && line[after] == L' ')
            ++after;
        return (before > 0 && std::iswdigit(line[before - 1])) || (after < line.size() && std::iswdigit(line[after]));
    };
    for (const Word& word : words) {
        // Look-alikes alone beside a number ("1920 x 1080") say nothing of the line: left as read.
        if (word.script == Script::None && nextToDigit(word))
            continue;
        const Script to = word.script != Script::None ? word.script : lineScript;
        if (to == Script::None)
            continue;
        std::wstring letters = out.substr(word.at, word.length);
        Convert(letters, to);
        out.replace(word.at, word.length, letters);
    }
    return out;
}
} // namespace

std::wstring WithConsistentScripts(const std::wstring& text) {
    std::wstring out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        out += ConsistentLine(text.substr(start, end - start));
        if (end == text.size())
            break;
        out += L'\n';
        start = end + 1;
    }
    return out;
}

std::wstring FirstLineOf(const std::wstring& text) {
    const std::wstring::size_type end = text.find_first_of(L"\r\n");
    return end == std::wstring::npos ? text : text.substr(0, end);
}
