#include <gtest/gtest.h>

#include <vector>

#include "updater/HelpAddress.h"

TEST(HelpAddress, IsTheBaseAddressHelpAndTheIdentityText) {
    EXPECT_EQ(BuildHelpAddress(L"http://127.0.0.1:8765",
                               L"ver=1.0.0.0&UserID=0123456789ABCDEF&affid=00000000&affsid=00000000"),
              L"http://127.0.0.1:8765/help/?ver=1.0.0.0&UserID=0123456789ABCDEF&affid=00000000&affsid=00000000");
}

TEST(HelpAddress, ForeignCharactersInTheIdentityAreEscaped) {
    struct Case {
        const wchar_t* identity;
        const wchar_t* query;
    } cases[] = {
        {L"ver=&UserID=a b\"c#d", L"ver=&UserID=a%20b%22c%23d"},
        {L"UserID=%41", L"UserID=%2541"},
        {L"UserID=Ж", L"UserID=%D0%96"},
        {L"UserID=\U0001F600", L"UserID=%F0%9F%98%80"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildHelpAddress(L"https://x.example", c.identity),
                  std::wstring(L"https://x.example/help/?") + c.query);
}

TEST(HelpAddress, InstallParameterInAnyCaseAndPlace) {
    struct Case {
        std::vector<std::wstring> parameters;
        bool install;
    } cases[] = {
        {{}, false},           {{L"-install"}, true},  {{L"/x-INSTALLED"}, true}, {{L"a", L"b", L"-InStAlL"}, true},
        {{L"install"}, false}, {{L"/install"}, false}, {{L"-instal"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasInstallParameter(c.parameters.data(), static_cast<int>(c.parameters.size())), c.install);
}
