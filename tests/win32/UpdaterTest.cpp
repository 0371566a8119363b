// The updater launches and the help page, from the real main window's commands.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "TestDriver.h"
#include "app/Main.h"
#include "app/TrayMenu.h"
#include "base/Texts.h"
#include "platform/Functions.h"
#include "settings/RegistryError.h"
#include "settings/SettingsStorage.h"
#include "updater/Updater.h"

namespace {
struct Launch {
    HWND parent;
    std::wstring file, parameters;
};

std::wstring Folder(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet");
        SetRegistryErrorReaction([] { ADD_FAILURE() << "registry error"; });
        SetUpdaterLauncher([this](HWND parent, const std::wstring& file, const std::wstring& parameters) {
            std::lock_guard<std::mutex> guard(lock);
            launches.push_back(Launch{parent, file, parameters});
            return INT_PTR{42};
        });
    }
    void TearDown() override {
        SetUpdaterLauncher({});
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet");
    }
    std::vector<Launch> WaitForLaunches(size_t count) {
        std::vector<Launch> seen;
        testdriver::WaitFor(
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                seen = launches;
                return seen.size() >= count;
            },
            5000);
        return seen;
    }

    std::mutex lock;
    std::vector<Launch> launches;
};
} // namespace

TEST_F(UpdaterTest, StartChecksAndTheCommandsLaunchTheUpdaterBesideTheProgram) {
    TMainForm form;
    ASSERT_NE(form.Handle(), nullptr);
    ASSERT_EQ(WaitForLaunches(1).size(), 1u);
    form.OnCommand(ApplicationUpdateCommand);
    ASSERT_EQ(WaitForLaunches(2).size(), 2u);
    form.OnCommand(SupportCommand);
    std::vector<Launch> seen = WaitForLaunches(3);
    ASSERT_EQ(seen.size(), 3u);
    const std::wstring updater = Folder(GetExecutablePath()) + L"Updater.exe";
    struct Expected {
        HWND parent;
        const wchar_t* parameters;
    } expected[] = {{nullptr, L"12 check"}, {form.Handle(), L"12 force"}, {nullptr, L"12 support"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].parent, expected[i].parent) << i;
        EXPECT_EQ(seen[i].parameters, expected[i].parameters) << i;
        EXPECT_EQ(seen[i].file, updater) << i;
    }
}

TEST_F(UpdaterTest, HelpOpensTheBaseAddressWithTheIdentityStoredAtThatMoment) {
    // The shell's handler for web addresses becomes our recorder for this test.
    const std::wstring record = Folder(GetExecutablePath()) + L"help-opened.txt";
    DeleteFileW(record.c_str());
    const wchar_t kHandler[] = L"Software\\Classes\\http\\shell\\open\\command";
    wchar_t previous[1024] = {};
    DWORD previousSize = sizeof previous;
    const bool hadPrevious = RegGetValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr, RRF_RT_REG_SZ, nullptr, previous,
                                          &previousSize) == ERROR_SUCCESS;
    const std::wstring command =
        L"\"" + Folder(GetExecutablePath()) + L"gdriver.exe\" record \"" + record + L"\" \"%1\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr, REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    TMainForm form;
    ASSERT_NE(form.Handle(), nullptr);
    form.OnCommand(FaqCommand);
    std::wstring opened;
    testdriver::WaitFor(
        [&] {
            std::ifstream file(record.c_str());
            std::string line;
            if (!std::getline(file, line))
                return false;
            opened.assign(line.begin(), line.end()); // the address is ASCII
            return true;
        },
        10000);
    if (hadPrevious)
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr, REG_SZ, previous, previousSize);
    else
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr);
    DeleteFileW(record.c_str());
    EXPECT_EQ(opened, SiteUrlString + L"/help/?" + SettingsStorage::ReadStringValue(L"UserString", L"?"));
}
