#pragma once
// The service's replies are read one object level at a time: an object becomes a name/value list of texts, an array a
// list of element texts, and a member or element that is itself an object or an array arrives as its raw JSON text,
// which the caller hands back to the reader for the next level.
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One object level: entries in the order they were first set, names looked up without letter case, never an empty
// value. Setting and finding take constant time, so that a reply with very many members cannot stall the reader.
class NameValueList {
public:
    using Entry = std::pair<std::wstring, std::wstring>;

    NameValueList() = default;
    NameValueList(const NameValueList& other);
    NameValueList& operator=(const NameValueList& other);
    NameValueList(NameValueList&&) = default;
    NameValueList& operator=(NameValueList&&) = default;

    // A non-empty value replaces the entry of that name (and its spelling) or is appended; an empty value removes it.
    void Set(const std::wstring& name, const std::wstring& value);
    // The value of the entry of that name, or null.
    const std::wstring* Find(const std::wstring& name) const;
    std::vector<Entry> Entries() const { return {entries_.begin(), entries_.end()}; }

private:
    std::list<Entry> entries_;
    std::unordered_map<std::wstring, std::list<Entry>::iterator> byName_; // by the name in one letter case
};

using ElementList = std::vector<std::wstring>;

// Reads the text as one JSON object and sets list[name] for every member in text order: a string gives its content
// (an empty string the two characters ""), a number its digits as written, an object or array its raw text; true,
// false and null give no entry and remove an earlier one of that name. False, with the list untouched, for an empty
// text, a missing list or a text that is not exactly one JSON object.
[[nodiscard]] bool ParseJsonObject(const std::wstring& text, NameValueList* list);

// Appends the elements of a JSON array: a non-empty string as its content, anything else (numbers, literals, objects,
// arrays, the empty string) as its raw text. False, with the list untouched, for an empty text, a missing list or a
// text that is not exactly one JSON array; true for an array without elements.
[[nodiscard]] bool ParseJsonArray(const std::wstring& text, ElementList* list);
