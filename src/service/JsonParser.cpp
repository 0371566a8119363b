#include "service/JsonParser.h"

#include <nlohmann/json.hpp>

#include "base/Utf8.h"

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

std::wstring Folded(const std::wstring& name) {
    std::wstring folded = name;
    for (wchar_t& c : folded)
        c = Fold(c);
    return folded;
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

std::wstring DecodeString(const std::string& token) {
    return FromUtf8(nlohmann::json::parse(token).get<std::string>());
}

// The text a value gives: a non-empty string its content, anything else its raw JSON text.
std::wstring ValueText(const std::string& raw) {
    if (raw.front() == '"') {
        std::wstring content = DecodeString(raw);
        if (!content.empty())
            return content;
    }
    return FromUtf8(raw);
}

bool IsLiteral(const std::string& raw) {
    return raw == "true" || raw == "false" || raw == "null";
}

// True when the text is exactly one JSON value whose first character is `opening`. nlohmann takes a NUL byte for the
// end of the input, which would let anything follow a value; JSON has no place for one, so such a text is refused.
bool AcceptAs(const std::string& text, char opening) {
    size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == opening && text.find('\0') == std::string::npos &&
           nlohmann::json::accept(text);
}
} // namespace

NameValueList::NameValueList(const NameValueList& other) {
    *this = other;
}

NameValueList& NameValueList::operator=(const NameValueList& other) {
    if (this == &other)
        return *this;
    entries_.clear();
    byName_.clear();
    for (const Entry& entry : other.entries_)
        Set(entry.first, entry.second);
    return *this;
}

void NameValueList::Set(const std::wstring& name, const std::wstring& value) {
    const std::wstring key = Folded(name);
    auto found = byName_.find(key);
    if (found != byName_.end()) {
        if (value.empty()) {
            entries_.erase(found->second);
            byName_.erase(found);
        } else {
            *found->second = Entry(name, value);
        }
        return;
    }
    if (!value.empty())
        byName_.emplace(key, entries_.insert(entries_.end(), Entry(name, value)));
}

const std::wstring* NameValueList::Find(const std::wstring& name) const {
    auto found = byName_.find(Folded(name));
    return found == byName_.end() ? nullptr : &found->second->second;
}

bool ParseJsonObject(const std::wstring& text, NameValueList* list) {
    if (text.empty() || !list)
        return false;
    try {
        const std::string utf8 = ToUtf8(text);
        if (!AcceptAs(utf8, '{'))
            return false;
        // The text is valid JSON, so the walk below cannot fail half-way: the members go straight into the list.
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
            list->Set(name, IsLiteral(raw) ? std::wstring() : ValueText(raw));
            walker.SkipSpace();
            if (walker.Peek() == ',') {
                walker.Take();
                walker.SkipSpace();
            }
        }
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
