#include <gtest/gtest.h>

#include <vector>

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

TEST(UserIdentity, KeysAreTheLow31BitsOfEachWordAndAllOnesIsDrawnAgain) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::uint32_t key;
    } cases[] = {
        {{0}, 0},
        {{0x80000000u}, 0},
        {{2147483646u}, 2147483646u},
        {{0xFFFFFFFEu}, 2147483646u},
        {{0x7FFFFFFFu, 5}, 5},
        {{0xFFFFFFFFu, 0x7FFFFFFFu, 0x12345678u}, 0x12345678u},
    };
    for (const Case& c : cases) {
        std::size_t drawn = 0;
        EXPECT_EQ(DrawRandomKey([&] { return c.words.at(drawn++); }), c.key);
        EXPECT_EQ(drawn, c.words.size());
    }
}
