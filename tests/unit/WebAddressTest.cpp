#include <gtest/gtest.h>

#include "base/WebAddress.h"

TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesOpen) {
    struct Case {
        const wchar_t* address;
        bool web;
    } cases[] = {
        {L"http://127.0.0.1:8765", true},
        {L"https://glimmet.example/file/Ab3_x-9", true},
        {L"HTTPS://Example.org/help/?ver=1.0.0.0&UserID=0123", true},
        {L"http://", false},
        {L"http:///etc/passwd", false},
        {L"file:///C:/Windows/system32/calc.exe", false},
        {L"C:\\Windows\\system32\\calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"http://example.org/a b", false},
        {L"http://example.org/\"", false},
        {L"http://example.org/\n", false},
        {L"https://example.org\\..\\x", false},
        {L"", false},
        {L"ftp://example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.web) << std::wstring(c.address).size();
}
