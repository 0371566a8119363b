#include "service/Jsonparser.h"

#include <nlohmann/json.hpp>

#include "service/Utf8.h"

namespace {
// Letter case is ignored for ASCII and Cyrillic letters, the alphabets member names are written in.
wchar_t Fold(wchar_t c) {
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c + (L'a' - L'A'));
    if (c >= 0x0410 && c <= 0x042F)
        return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<wchar_t>(c + 0x50);
    return c;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

// Walks a text that nlohmann has already accepted as JSON, so every token is known to be well formed: the walker
// only needs to find where each value begins and ends, and strings, escapes and nesting are all it has to know.
class Walker {
public:
    explicit Walker(const std::string& text) : text_(text) {}

    void SkipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void Take() { ++pos_; }

    // The span of the value starting at the current position; afterwards the position is just behind it.
    std::string Value() {
        const size_t start = pos_;
        const char first = Peek();
        if (first == '"') {
            SkipString();
        } else if (first == '{' || first == '[') {
            // Iterative on purpose: a deeply nested reply must not exhaust the stack.
            size_t depth = 0;
            do {
                const char c = text_[pos_];
                if (c == '"') {
                    SkipString();
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if (c == '}' || c == ']')
                    --depth;
                ++pos_;
            } while (depth > 0);
        } else {
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' && text_[pos_] != ']' &&
                   text_[pos_] != ' ' && text_[pos_] != '\t' && text_[pos_] != '\n' && text_[pos_] != '\r')
                ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

private:
    void SkipString() {
        ++pos_; // the opening quote
        while (text_[pos_] != '"')
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        ++pos_;
    }

    const std::string& text_;
    size_t pos_ = 0;
};

std::wstring DecodeString(const std::string& token) { return FromUtf8(nlohmann::json::parse(token).get<std::string>()); }

// The text a value gives: a non-empty string its content, anything else its raw JSON text.
std::wstring ValueText(const std::string& raw) {
    if (raw.front() == '"') {
        std::wstring content = DecodeString(raw);
        if (!content.empty())
            return content;
    }
    return FromUtf8(raw);
}

bool IsLiteral(const std::string& raw) { return raw == "true" || raw == "false" || raw == "null"; }

// True when the text is exactly one JSON value whose first character is `opening`.
bool AcceptAs(const std::string& text, char opening) {
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == opening && nlohmann::json::accept(text);
}
} // namespace

void NameValueList::Set(const std::wstring& name, const std::wstring& value) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!SameName(entry->first, name))
            continue;
        if (value.empty())
            entries_.erase(entry);
        else
            *entry = Entry(name, value);
        return;
    }
    if (!value.empty())
        entries_.emplace_back(name, value);
}

const std::wstring* NameValueList::Find(const std::wstring& name) const {
    for (const Entry& entry : entries_)
        if (SameName(entry.first, name))
            return &entry.second;
    return nullptr;
}

bool ParseJsonObject(const std::wstring& text, NameValueList* list) {
    if (text.empty() || !list)
        return false;
    try {
        const std::string utf8 = ToUtf8(text);
        if (!AcceptAs(utf8, '{'))
            return false;
        NameValueList read = *list;
        Walker walker(utf8);
        walker.SkipSpace();
        walker.Take(); // {
        walker.SkipSpace();
        while (walker.Peek() == '"') {
            const std::wstring name = DecodeString(walker.Value());
            walker.SkipSpace();
            walker.Take(); // :
            walker.SkipSpace();
            const std::string raw = walker.Value();
            read.Set(name, IsLiteral(raw) ? std::wstring() : ValueText(raw));
            walker.SkipSpace();
            if (walker.Peek() == ',') {
                walker.Take();
                walker.SkipSpace();
            }
        }
        *list = std::move(read);
        return true;
    } catch (...) { // only an exhausted memory gets here
        return false;
    }
}

bool ParseJsonArray(const std::wstring& text, ElementList* list) {
    if (text.empty() || !list)
        return false;
    try {
        const std::string utf8 = ToUtf8(text);
        if (!AcceptAs(utf8, '['))
            return false;
        ElementList read;
        Walker walker(utf8);
        walker.SkipSpace();
        walker.Take(); // [
        walker.SkipSpace();
        while (walker.Peek() != ']') {
            read.push_back(ValueText(walker.Value()));
            walker.SkipSpace();
            if (walker.Peek() == ',') {
                walker.Take();
                walker.SkipSpace();
            }
        }
        list->insert(list->end(), read.begin(), read.end());
        return true;
    } catch (...) {
        return false;
    }
}
