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
#include "platform/SystemError.h"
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

std::wstring BesideThisTest(const std::wstring& name) {
    return Folder(GetExecutablePath()) + name;
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet");
        SetRegistryErrorReaction([] { ADD_FAILURE() << "registry error"; });
        SetUpdaterLauncher([this](HWND parent, const std::wstring& file, const std::wstring& parameters) {
            std::lock_guard<std::mutex> guard(lock);
            launches.push_back(Launch{parent, file, parameters});
            return failWith;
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
    static std::string Describe(const std::vector<Launch>& seen) {
        std::string text;
        for (const Launch& l : seen)
            text += std::string(l.parameters.begin(), l.parameters.end()) + "; ";
        return text;
    }

    std::mutex lock;
    std::vector<Launch> launches;
    DWORD failWith = 0; // what every launch returns: 0 for started, or the Win32 error
};
} // namespace

TEST_F(UpdaterTest, StartChecksAndTheCommandsLaunchTheUpdaterBesideTheProgram) {
    TMainForm form;
    ASSERT_NE(form.Handle(), nullptr);
    ASSERT_EQ(WaitForLaunches(1).size(), 1u);
    form.OnCommand(ApplicationUpdateCommand);
    ASSERT_EQ(WaitForLaunches(2).size(), 2u) << Describe(WaitForLaunches(2));
    form.OnCommand(SupportCommand);
    std::vector<Launch> seen = WaitForLaunches(3);
    ASSERT_EQ(seen.size(), 3u) << Describe(seen);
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

// An updater that is there but does not start (the user refused the elevation prompt, say): the start-up check goes
// on quietly, while the menu's commands name the reason.
TEST_F(UpdaterTest, ALaunchThatFailsIsSkippedAtStartAndNamedForTheMenusCommands) {
    failWith = ERROR_CANCELLED;
    TMainForm form;
    ASSERT_NE(form.Handle(), nullptr);
    ASSERT_EQ(WaitForLaunches(1).size(), 1u); // the check; the process is still here to see it
    EXPECT_EQ(testdriver::FindMessageBox(L"Error 412", 1000, GetCurrentProcessId()), nullptr);
    const std::wstring reason = UpdaterLaunchFailedString + L"\r\n" + SystemErrorText(ERROR_CANCELLED);
    for (TrayCommand command : {ApplicationUpdateCommand, SupportCommand}) {
        SCOPED_TRACE(command);
        form.OnCommand(command);
        HWND box = testdriver::FindMessageBox(UpdaterErrorCaptionString, 5000, GetCurrentProcessId());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(testdriver::MessageBoxText(box), reason);
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        ASSERT_TRUE(testdriver::WaitWindowGone(box, 5000));
    }
}

// Windows asks for elevation for an exe without a manifest whose name holds "update"; ours says it runs as invoked.
TEST(UpdaterExe, CarriesAManifestThatRunsItAsInvoked) {
    HMODULE updater = LoadLibraryExW(BesideThisTest(L"Updater.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(updater, nullptr);
    HRSRC found = FindResourceW(updater, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(updater, found)));
    ASSERT_NE(text, nullptr);
    const std::string manifest(text, SizeofResource(updater, found));
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    FreeLibrary(updater);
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

    // The help page lives on the service in use: the built-in one, or the administrator's "ServiceUrl".
    struct Case {
        const wchar_t* stored;
        std::wstring base;
    } cases[] = {{nullptr, SiteUrlString}, {L"http://shots.example.test/", L"http://shots.example.test"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? "ServiceUrl stored" : "no ServiceUrl");
        if (c.stored) {
            ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet", L"ServiceUrl", REG_SZ, c.stored,
                                      static_cast<DWORD>((wcslen(c.stored) + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        }
        DeleteFileW(record.c_str());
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
        EXPECT_EQ(opened, c.base + L"/help/?" + SettingsStorage::ReadStringValue(L"UserString", L"?"));
    }
    if (hadPrevious)
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr, REG_SZ, previous, previousSize);
    else
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHandler, nullptr);
    DeleteFileW(record.c_str());
}
