#include <gtest/gtest.h>

#include <set>

#include "settings/UserIdentity.h"

TEST(UserIdentity, IdIsTwoZeroPaddedUpperCaseHalves) {
    struct Case {
        std::uint32_t first, second;
        const wchar_t* id;
    } cases[] = {
        {0, 0, L"0000000000000000"},
        {0xABCDEF, 1, L"00ABCDEF00000001"},
        {2147483646u, 0x1234abcd, L"7FFFFFFE1234ABCD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatUserId(c.first, c.second), c.id);
}

TEST(UserIdentity, UserStringCarriesVersionAndIdEvenWhenEmpty) {
    EXPECT_EQ(BuildUserString(L"1.0.0.0", L"0123456789ABCDEF"),
              L"ver=1.0.0.0&UserID=0123456789ABCDEF&affid=00000000&affsid=00000000");
    EXPECT_EQ(BuildUserString(L"", L""), L"ver=&UserID=&affid=00000000&affsid=00000000");
}

TEST(UserIdentity, RandomKeysStayInRangeAndRepeatForTheSameSeed) {
    SeedRandom(12345);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(NextRandomKey());
        EXPECT_LE(first.back(), 2147483646u);
    }
    EXPECT_GT(std::set<std::uint32_t>(first.begin(), first.end()).size(), 990u);
    SeedRandom(12345);
    for (std::uint32_t expected : first)
        EXPECT_EQ(NextRandomKey(), expected);
}
