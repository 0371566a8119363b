#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/PolicyNames.h"

TEST(PolicyNames, EveryValueNameIsFoundWhateverItsCaseAndOthersAreNot) {
    std::set<std::wstring> names;
    for (const PolicyName& policy : kPolicyNames) {
        EXPECT_TRUE(names.insert(policy.name).second) << "two policies share a name";
        EXPECT_EQ(FindPolicyName(policy.name), &policy);
    }
    EXPECT_EQ(FindPolicyName(L"historylimit"), FindPolicyName(L"HistoryLimit"));
    for (const wchar_t* unknown : {L"", L"History", L"HistoryLimits", L"JPEGQuality"})
        EXPECT_EQ(FindPolicyName(unknown), nullptr) << std::wstring(unknown).size();
}

TEST(PolicyNames, NumbersOutsideAPolicysRangeDoNotCount) {
    struct Case {
        const wchar_t* name;
        std::uint32_t value;
        bool taken;
    } cases[] = {
        {L"DisableUpload", 0, true},
        {L"DisableUpload", 1, true},
        {L"DisableUpload", 2, false},
        {L"Destination", 0, true},
        {L"Destination", 3, true},
        {L"Destination", 4, false},
        {L"DisableUpdateCheck", 1, true},
        {L"HistoryLimit", 0, false},
        {L"HistoryLimit", 1, true},
        {L"HistoryLimit", 100000, true},
        {L"HistoryLimit", 100001, false},
        {L"ServiceUrl", 0, false},
        {L"Destination", 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        const PolicyName* policy = FindPolicyName(c.name);
        ASSERT_NE(policy, nullptr);
        EXPECT_EQ(PolicyNumberInRange(*policy, c.value), c.taken) << c.value;
    }
}
