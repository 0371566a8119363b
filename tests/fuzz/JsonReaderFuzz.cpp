// The service replies' JSON reader against nlohmann's own reading of the same text: the same texts accepted, and for
// each top-level member or element the same value (strings as their content, everything else as raw text that
// parses back to the value nlohmann read). A failed read leaves the list as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "base/Utf8.h"
#include "service/JsonParser.h"
#include "service/ParamExtracter.h"

namespace {
using Json = nlohmann::json;

// nlohmann stops at a NUL byte as at the end of the text; JSON has no NUL outside escapes.
bool AcceptedAs(const std::string& text, char opening) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == opening && text.find('\0') == std::string::npos &&
           Json::accept(text);
}

// The text a reader gives for a value nlohmann read: the content of a non-empty string, else raw JSON for it.
void CheckValueText(const std::wstring& text, const Json& value) {
    if (value.is_string() && !value.get<std::string>().empty()) {
        FUZZ_CHECK(text == FromUtf8(value.get<std::string>()));
        return;
    }
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(Json::parse(ToUtf8(text), nullptr, false) == value);
}

// The members as the reader must set them: nlohmann's top-level keys and values in text order, each Set on a list
// of the reader's kind (so the same letter-case rule applies), the value held as an index into `values`.
void ExpectedMembers(const std::string& utf8, NameValueList& expected, std::vector<Json>& values) {
    std::wstring key;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth != 1)
            return true;
        if (event == Json::parse_event_t::key) {
            key = FromUtf8(parsed.get<std::string>());
        } else if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_end ||
                   event == Json::parse_event_t::array_end) {
            const bool literal = parsed.is_boolean() || parsed.is_null();
            values.push_back(parsed);
            expected.Set(key, literal ? std::wstring() : std::to_wstring(values.size() - 1));
        }
        return true;
    };
    const Json whole = Json::parse(utf8, callback);
    FUZZ_CHECK(whole.is_object());
}

void CheckObject(const std::wstring& text, const std::string& utf8) {
    NameValueList list;
    list.Set(L"kept", L"before");
    const bool read = ParseJsonObject(text, &list);
    FUZZ_CHECK(read == AcceptedAs(utf8, '{'));
    if (!read) {
        FUZZ_CHECK(list.Entries().size() == 1 && *list.Find(L"KEPT") == L"before");
        return;
    }
    NameValueList actual;
    FUZZ_CHECK(ParseJsonObject(text, &actual));
    NameValueList expected;
    std::vector<Json> values;
    ExpectedMembers(utf8, expected, values);
    const std::vector<NameValueList::Entry> got = actual.Entries();
    const std::vector<NameValueList::Entry> want = expected.Entries();
    FUZZ_CHECK(got.size() == want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(got[i].first == want[i].first);
        CheckValueText(got[i].second, values.at(std::stoul(want[i].second)));
        FUZZ_CHECK(actual.Find(got[i].first) && *actual.Find(got[i].first) == got[i].second);
        // GetParam never looks up the empty name.
        std::wstring found;
        FUZZ_CHECK(GetParam(got[i].first, &actual, found) == (got[i].first.empty() ? 2 : 0));
    }
    // A copy is the same list.
    const NameValueList copy = actual;
    FUZZ_CHECK(copy.Entries() == got);
}

void CheckArray(const std::wstring& text, const std::string& utf8) {
    ElementList list{L"kept"};
    const bool read = ParseJsonArray(text, &list);
    FUZZ_CHECK(read == AcceptedAs(utf8, '['));
    if (!read) {
        FUZZ_CHECK(list == ElementList{L"kept"});
        return;
    }
    const Json parsed = Json::parse(utf8);
    FUZZ_CHECK(list.size() == parsed.size() + 1 && list.front() == L"kept");
    for (size_t i = 0; i < parsed.size(); ++i)
        CheckValueText(list[i + 1], parsed[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A reply reaches the reader as UTF-8 made wide, broken sequences mended.
    const std::wstring text = FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const std::string utf8 = ToUtf8(text);
    FUZZ_CHECK(FromUtf8(utf8) == text);
    CheckObject(text, utf8);
    CheckArray(text, utf8);
    return 0;
}
