// The JSON reader the service replies go through: one object level at a time, nested values as their raw text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "service/JsonParser.h"
#include "service/ParamExtracter.h"

namespace {
using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

struct ObjectCase {
    const wchar_t* text;
    Entries entries;
};

TEST(JsonObject, ReadsEachMemberAsItsValueTextOrRawJson) {
    const ObjectCase cases[] = {
        {LR"({"success":{"image_id":"5","text":"L"}})", {{L"success", LR"({"image_id":"5","text":"L"})"}}},
        {LR"({"success":"true"})", {{L"success", L"true"}}},
        {LR"({"success":1})", {{L"success", L"1"}}},
        {LR"({"n":-1.50e+3,"z":0})", {{L"n", L"-1.50e+3"}, {L"z", L"0"}}}, // digits as written
        {LR"({"success":true,"f":false,"n":null})", {}},
        {LR"({"comment":""})", {{L"comment", LR"("")"}}},
        {LR"({"a":{"b":{"c":"d"}},"e":"f"})", {{L"a", LR"({"b":{"c":"d"}})"}, {L"e", L"f"}}},
        {LR"({"o":{},"l":[]})", {{L"o", L"{}"}, {L"l", L"[]"}}},
        {LR"({"a":"1","A":"2"})", {{L"A", L"2"}}},
        {LR"({"a":"1","a":null,"b":"2","b":true})", {}}, // a literal removes the earlier entry of its name
        {LR"({"t":"line\nquote\"back\\slash \u041f\/"})", {{L"t", L"line\nquote\"back\\slash \u041f/"}}},
        {LR"({"Имя":"Значение"})", {{L"Имя", L"Значение"}}},
        // Mended: whitespace JSON allows, after a colon and around commas, is read like none.
        {LR"({"success": {"image_id":"1","text":"L"}})", {{L"success", LR"({"image_id":"1","text":"L"})"}}},
        {L"\r\n{ \"a\" :\t\"1\" ,\n \"b\" : [ 1 , 2 ] }\n", {{L"a", L"1"}, {L"b", L"[ 1 , 2 ]"}}},
        // Mended: a nested value is that very member's text, never found by searching for its name.
        {LR"({"image_id":"7","id":{"x":"1"}})", {{L"image_id", L"7"}, {L"id", LR"({"x":"1"})"}}},
        {LR"({"xid":"1","id":["2"]})", {{L"xid", L"1"}, {L"id", LR"(["2"])"}}},
        // Mended: commas and brackets inside strings neither split nor end a value.
        {LR"({"a":"x,]}{[","b":{"c":"},{\"]"}})", {{L"a", L"x,]}{["}, {L"b", LR"({"c":"},{\"]"})"}}},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "reply " << testing::PrintToString(std::wstring(c.text)));
        NameValueList list;
        ASSERT_TRUE(ParseJsonObject(c.text, &list));
        EXPECT_EQ(list.Entries(), c.entries);
    }
}

TEST(JsonObject, NestedObjectTextReadsAgainAsTheNextLevel) {
    NameValueList reply;
    ASSERT_TRUE(ParseJsonObject(LR"({"success": {"image_id" : "5", "text":"http://h/file/5"}})", &reply));
    std::wstring success;
    ASSERT_EQ(GetParam(L"SUCCESS", &reply, success), 0);
    NameValueList inner;
    ASSERT_TRUE(ParseJsonObject(success, &inner));
    EXPECT_EQ(inner.Entries(), (Entries{{L"image_id", L"5"}, {L"text", L"http://h/file/5"}}));
}

TEST(JsonObject, TextsThatAreNotExactlyOneObjectAreRefusedAndLeaveTheListAlone) {
    const std::wstring texts[] = {
        L"",
        L" ",
        L"[]",
        LR"("x")",
        L"1",
        L"null",
        L"{",
        LR"({"a":1)",
        LR"({"a":1}x)",
        LR"({"a":1,})",
        LR"({'a':1})",
        L"<html><body>502</body></html>",
        LR"({"a":1}{"b":2})",
        LR"({"a":"unterminated})",
        LR"({"a":tru})",
        std::wstring(L"{\"a\":1}\0{\"b\"", 11), // nothing may follow the object, not even behind a NUL
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "reply " << testing::PrintToString(std::wstring(text)));
        NameValueList list;
        list.Set(L"kept", L"yes");
        EXPECT_FALSE(ParseJsonObject(text, &list));
        EXPECT_EQ(list.Entries(), (Entries{{L"kept", L"yes"}}));
    }
    EXPECT_FALSE(ParseJsonObject(LR"({"a":"1"})", nullptr));
}

TEST(JsonObject, DeeplyNestedReplyIsReadWithoutExhaustingTheStack) {
    const size_t depth = 200000;
    std::wstring nested = std::wstring(depth, L'[') + std::wstring(depth, L']');
    NameValueList list;
    ASSERT_TRUE(ParseJsonObject(L"{\"a\":" + nested + L",\"b\":\"c\"}", &list));
    std::wstring value;
    EXPECT_EQ(GetParam(L"a", &list, value), 0);
    EXPECT_EQ(value.size(), 2 * depth);
    EXPECT_EQ(GetParam(L"b", &list, value), 0);
    EXPECT_EQ(value, L"c");
}

TEST(JsonObject, ManyMembersAreAllReadAndACopiedListStandsAlone) {
    const int members = 20000;
    std::wstring text = L"{";
    for (int i = 0; i < members; ++i)
        text += (i ? L",\"k" : L"\"k") + std::to_wstring(i) + L"\":" + std::to_wstring(i);
    text += L",\"K7\":null}";
    NameValueList list;
    ASSERT_TRUE(ParseJsonObject(text, &list));
    EXPECT_EQ(list.Entries().size(), static_cast<size_t>(members - 1));
    std::wstring value;
    EXPECT_EQ(GetParam(L"k19999", &list, value), 0);
    EXPECT_EQ(value, L"19999");
    EXPECT_EQ(GetParam(L"k7", &list, value), 1);

    NameValueList copy = list;
    copy.Set(L"k1", L"changed");
    copy.Set(L"k2", L"");
    EXPECT_EQ(GetParam(L"k1", &list, value), 0);
    EXPECT_EQ(value, L"1");
    EXPECT_EQ(GetParam(L"k2", &list, value), 0);
    EXPECT_EQ(GetParam(L"K1", &copy, value), 0);
    EXPECT_EQ(value, L"changed");
    EXPECT_EQ(GetParam(L"k2", &copy, value), 1);
    EXPECT_EQ(copy.Entries().front(), (NameValueList::Entry{L"k0", L"0"}));
}

struct ArrayCase {
    const wchar_t* text;
    std::vector<std::wstring> elements;
};

TEST(JsonArray, ReadsElementsAsValueTextOrRawJson) {
    const ArrayCase cases[] = {
        {LR"([{"id":"1"},{"id":"2"}])", {LR"({"id":"1"})", LR"({"id":"2"})"}},
        {LR"(["a","b"])", {L"a", L"b"}},
        {L"[1,2]", {L"1", L"2"}},
        {L"[]", {}},
        {L" [ ] ", {}},
        {LR"([true,null,"",[1,[2]]])", {L"true", L"null", LR"("")", L"[1,[2]]"}},
        // Mended: whitespace, and commas or brackets inside strings.
        {L"[ {\"id\" : \"1\"} ,\n \"x\" ]", {LR"({"id" : "1"})", L"x"}},
        {LR"(["a,b","c]",{"d":"[,"}])", {L"a,b", L"c]", LR"({"d":"[,"})"}},
    };
    for (const ArrayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "array " << testing::PrintToString(std::wstring(c.text)));
        ElementList list;
        ASSERT_TRUE(ParseJsonArray(c.text, &list));
        EXPECT_EQ(list, c.elements);
    }
}

TEST(JsonArray, AppendsToTheListAndRefusesWhatIsNotOneArray) {
    ElementList list{L"earlier"};
    ASSERT_TRUE(ParseJsonArray(LR"(["x"])", &list));
    EXPECT_EQ(list, (ElementList{L"earlier", L"x"}));
    for (const wchar_t* text : {L"", LR"({"id":"1"})", L"[1,", L"[1]]", L"x", LR"("[1]")"}) {
        SCOPED_TRACE(testing::Message() << "array " << testing::PrintToString(std::wstring(text)));
        EXPECT_FALSE(ParseJsonArray(text, &list));
        EXPECT_EQ(list.size(), 2u);
    }
    EXPECT_FALSE(ParseJsonArray(L"[]", nullptr));
}

TEST(GetParam, FindsWithoutLetterCaseAndTellsMissingFromUnusable) {
    NameValueList list;
    ASSERT_TRUE(ParseJsonObject(LR"({"Image_ID":"7","a":"1","A":"2"})", &list));
    std::wstring out = L"before";
    EXPECT_EQ(GetParam(L"image_id", &list, out), 0);
    EXPECT_EQ(out, L"7");
    EXPECT_EQ(GetParam(L"a", &list, out), 0);
    EXPECT_EQ(out, L"2");
    out = L"before";
    EXPECT_EQ(GetParam(L"missing", &list, out), 1);
    EXPECT_EQ(GetParam(L"", &list, out), 2);
    EXPECT_EQ(GetParam(L"a", nullptr, out), 2);
    EXPECT_EQ(out, L"before");
}
} // namespace
