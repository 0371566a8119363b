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

namespace {
PolicyValue Number(std::uint32_t n) {
    PolicyValue value;
    value.kind = PolicyValue::Kind::Number;
    value.number = n;
    return value;
}
PolicyValue Text(const wchar_t* text) {
    PolicyValue value;
    value.kind = PolicyValue::Kind::Text;
    value.text = text;
    return value;
}
// The policies after offering the machine's value, then the user's, of one name.
Policies Offered(const wchar_t* name, const PolicyValue& machine, const PolicyValue& user) {
    Policies policies;
    TakePolicyValue(policies, *FindPolicyName(name), machine);
    TakePolicyValue(policies, *FindPolicyName(name), user);
    return policies;
}
} // namespace

TEST(PolicyNames, TheMachinesValueWinsAndAValueThePolicyDoesNotTakeCountsAsNotSet) {
    const PolicyValue none;
    struct Case {
        const char* what;
        const wchar_t* name;
        PolicyValue machine, user;
        int destination;
        std::uint32_t historyLimit;
        bool disableUpload;
    } cases[] = {
        {"machine only", L"Destination", Number(3), none, 3, 0, false},
        {"user only", L"Destination", none, Number(1), 1, 0, false},
        {"both: the machine's", L"Destination", Number(2), Number(1), 2, 0, false},
        {"machine out of range: the user's", L"Destination", Number(4), Number(0), 0, 0, false},
        {"machine as text: the user's", L"Destination", Text(L"3"), Number(1), 1, 0, false},
        {"both out of range", L"HistoryLimit", Number(0), Number(100001), -1, 0, false},
        {"limit", L"HistoryLimit", Number(100000), Number(5), -1, 100000, false},
        {"switch at 0 is not set", L"DisableUpload", Number(0), Number(1), -1, 0, true},
        {"switch at 2 is not set", L"DisableUpload", Number(2), none, -1, 0, false},
        {"switch as text", L"DisableUpload", Text(L"1"), none, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Policies policies = Offered(c.name, c.machine, c.user);
        EXPECT_EQ(policies.destination, c.destination);
        EXPECT_EQ(policies.historyLimit, c.historyLimit);
        EXPECT_EQ(policies.disableUpload, c.disableUpload);
        EXPECT_FALSE(policies.disableUpdateCheck);
        EXPECT_TRUE(policies.serviceUrl.empty());
    }
}

TEST(PolicyNames, ServiceUrlTakesOnlyAWebAddressOfAtMost2046Characters) {
    const std::wstring longest = L"https://a.test/" + std::wstring(2046 - 15, L'x');
    const std::wstring tooLong = longest + L"x";
    EXPECT_EQ(Offered(L"ServiceUrl", Text(L"https://m.test"), Text(L"https://u.test")).serviceUrl, L"https://m.test");
    EXPECT_EQ(Offered(L"ServiceUrl", Text(L"ftp://m.test"), Text(L"https://u.test")).serviceUrl, L"https://u.test");
    EXPECT_EQ(Offered(L"ServiceUrl", Number(1), PolicyValue()).serviceUrl, L"");
    EXPECT_EQ(Offered(L"ServiceUrl", Text(longest.c_str()), PolicyValue()).serviceUrl, longest);
    EXPECT_EQ(Offered(L"ServiceUrl", Text(tooLong.c_str()), PolicyValue()).serviceUrl, L"");
    EXPECT_TRUE(Offered(L"DisableUpdateCheck", Number(1), PolicyValue()).disableUpdateCheck);
}
