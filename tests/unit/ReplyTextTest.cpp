#include <gtest/gtest.h>

#include <string>

#include "service/ReplyText.h"

TEST(ReplyText, TheDeclaredCharacterSetDecidesHowTheBytesRead) {
    struct Case {
        const char* contentType;
        std::string body;
        std::wstring text;
    } cases[] = {
        {"text/plain; charset=windows-1251", "\xC0\xFF \xA8\xB8 \xB9 \x88 a", L"Ая Ёё № € a"},
        {"text/plain; Charset=CP1251", "\xE4\xE0", L"да"},
        {"text/plain; charset=\"x-cp1251\"; format=flowed", "\xE4\xE0", L"да"},
        {"text/plain; charset=iso-8859-1", "caf\xE9", L"café"},
        {"text/plain; charset=utf-8", "\xD0\xB4\xD0\xB0", L"да"},
        {"text/plain", "\xD0\xB4\xD0\xB0", L"да"},
        {"", "\xD0\xB4\xD0\xB0", L"да"},
        {"text/plain; charset=koi8-r", "\xD0\xB4\xD0\xB0", L"да"}, // not read: UTF-8 as without a declaration
        {"text/plain; name=\"charset=windows-1251\"", "\xD0\xB4\xD0\xB0", L"да"},
        {"text/plain; charset=utf-8", "\xC0", L"\xFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyText(c.body, c.contentType), c.text) << c.contentType;
}
