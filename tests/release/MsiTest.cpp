// The MSI as a deployment tool runs it, for real under Wine's Windows Installer: msiexec /qn installs, upgrades over
// a running older version, refuses an older package and uninstalls, with start with Windows for all users.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>
#include <vector>

#include "ReleaseSupport.h"
#include "TestDriver.h"

namespace {
using namespace release;

constexpr DWORD kMsiTimeoutMs = 60000;
constexpr DWORD kWindowTimeoutMs = 15000;
constexpr UINT kInstallFailure = 1603;
const wchar_t kUpgradeCode[] = L"{A57B8D93-236F-450F-9F53-81FD769D7A75}";
const std::wstring kPackage = L"Glimmet.msi";
const std::wstring kNewerPackage = L"Glimmet-newer.msi";
const std::wstring kVersion = L"" GLIMMET_RELEASE_VERSION;
const std::wstring kNewerVersion = L"" GLIMMET_RELEASE_NEWER_VERSION;
const std::vector<std::wstring> kInstalledFiles = {L"Glimmet.exe",
                                                   L"HOOKPROC.DLL",
                                                   L"Updater.exe",
                                                   L"THIRD-PARTY-NOTICES.txt",
                                                   L"tessdata\\rus.traineddata",
                                                   L"tessdata\\eng.traineddata"};

// The product codes of every installed Glimmet MSI.
std::vector<std::wstring> InstalledProducts() {
    std::vector<std::wstring> products;
    wchar_t code[39] = {};
    for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i)
        products.emplace_back(code);
    return products;
}

std::wstring UninstallKeyOf(const std::wstring& productCode) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode;
}

// What a deployment tool reads to see which version is installed: the entry's DisplayVersion.
std::optional<std::wstring> InstalledDisplayVersion() {
    const std::vector<std::wstring> products = InstalledProducts();
    if (products.size() != 1)
        return std::nullopt;
    return ReadString(HKEY_LOCAL_MACHINE, UninstallKeyOf(products[0]), L"DisplayVersion");
}

std::optional<DWORD> Msiexec(const std::vector<std::wstring>& args) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return RunToEnd(std::wstring(system) + L"\\msiexec.exe", args, kMsiTimeoutMs);
}

// A value of the package's Property table.
std::wstring PackageProperty(const std::wstring& package, const std::wstring& name) {
    std::wstring value;
    PMSIHANDLE database;
    if (MsiOpenDatabaseW(PackagePath(package).c_str(), MSIDBOPEN_READONLY, &database) != ERROR_SUCCESS)
        return value;
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + name + L"'";
    PMSIHANDLE view;
    PMSIHANDLE record;
    if (MsiDatabaseOpenViewW(database, query.c_str(), &view) == ERROR_SUCCESS &&
        MsiViewExecute(view, 0) == ERROR_SUCCESS && MsiViewFetch(view, &record) == ERROR_SUCCESS) {
        wchar_t text[256] = {};
        DWORD size = 256;
        if (MsiRecordGetStringW(record, 1, text, &size) == ERROR_SUCCESS)
            value = text;
    }
    return value;
}

// The Start menu's Programs folder of the installed shortcut. A package for all users (ALLUSERS=1) puts it in the
// common one on Windows; Wine's Windows Installer resolves ProgramMenuFolder to the user's folder whatever ALLUSERS
// says, so the user's folder counts there too.
std::wstring InstalledShortcut() {
    if (FileExists(StartMenuShortcut()))
        return StartMenuShortcut();
    if (FileExists(UserStartMenuShortcut()))
        return UserStartMenuShortcut();
    return L"";
}

class Msi : public InstallerTest {
protected:
    void TearDown() override {
        for (const std::wstring& product : InstalledProducts())
            EXPECT_EQ(Msiexec({L"/x", product, L"/qn"}), std::optional<DWORD>(0)) << "cleanup uninstall";
        InstallerTest::TearDown();
    }

    void Install(const std::wstring& package, const std::vector<std::wstring>& properties = {}) {
        std::vector<std::wstring> args{L"/i", PackagePath(package), L"/qn"};
        args.insert(args.end(), properties.begin(), properties.end());
        EXPECT_EQ(Msiexec(args), std::optional<DWORD>(0))
            << "msiexec /i of " << std::string(package.begin(), package.end());
    }

    static void ExpectInstalledFilesOf(const std::wstring& binFolder) {
        for (const std::wstring& name : kInstalledFiles)
            EXPECT_EQ(FileBytes(InstallFolder() + L"\\" + name), FileBytes(binFolder + name))
                << std::string(name.begin(), name.end());
    }
};

TEST_F(Msi, SilentInstallPlacesFilesShortcutStartForAllUsersAndProgramsEntryAndTheProgramRuns) {
    Install(kPackage, {L"AUTOSTART=1"});

    ExpectInstalledFilesOf(testdriver::BesideThisExe(L""));
    EXPECT_EQ(PackageProperty(kPackage, L"ALLUSERS"), L"1");
    EXPECT_EQ(ShortcutTarget(InstalledShortcut()), InstalledExe());
    // The same value the program's own menu item writes, in the machine's Run key: for every user.
    EXPECT_EQ(MachineRunValue(), InstalledExe());
    EXPECT_EQ(UserRunValue(), std::nullopt);

    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    const std::wstring entry = UninstallKeyOf(products[0]);
    ExpectStrings(HKEY_LOCAL_MACHINE, entry,
                  {
                      {L"DisplayName", L"Glimmet"},
                      {L"DisplayVersion", kVersion},
                      {L"Publisher", L"Glimmet"},
                      {L"InstallLocation", InstallFolder() + L"\\"},
                  });
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, entry, L"NoModify"), std::optional<DWORD>(1));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, entry, L"NoRepair"), std::optional<DWORD>(1));

    HWND window = nullptr;
    testdriver::ChildProcess& program = StartInstalled(&window);
    ASSERT_NE(window, nullptr);
    RequestExit(program, window);
}

TEST_F(Msi, UpgradeEndsTheRunningOlderVersionReplacesItsFilesAndKeepsSettingsAndHistory) {
    Install(kPackage, {L"AUTOSTART=1"});
    StoreSettingAndHistory();
    HWND window = nullptr;
    testdriver::ChildProcess& older = StartInstalled(&window);
    ASSERT_NE(window, nullptr);

    Install(kNewerPackage);

    EXPECT_EQ(older.WaitForExit(kWindowTimeoutMs), std::optional<DWORD>(0)) << "the older version was not ended";
    ExpectInstalledFilesOf(PackagePath(L"newer-bin\\"));
    EXPECT_EQ(InstalledDisplayVersion(), kNewerVersion) << "not exactly one entry of the newer version";
    EXPECT_EQ(ShortcutTarget(InstalledShortcut()), InstalledExe());
    ExpectSettingAndHistoryKept();
}

// The start-with-Windows choice through an install and an upgrade: an upgrade without AUTOSTART keeps what the
// installed version had.
TEST_F(Msi, AutostartPropertyDecidesTheMachinesRunValueAndAnUpgradeWithoutItKeepsIt) {
    const struct {
        const wchar_t* first;
        const wchar_t* upgrade;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, false},
        {L"AUTOSTART=1", nullptr, true},
        {L"AUTOSTART=1", L"AUTOSTART=0", false},
        {nullptr, L"AUTOSTART=1", true},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("first ") + (c.first ? "AUTOSTART set" : "none") + ", upgrade " +
                                 (c.upgrade ? "AUTOSTART set" : "none");
        SCOPED_TRACE(name);
        std::vector<std::wstring> first;
        if (c.first)
            first.emplace_back(c.first);
        Install(kPackage, first);
        std::vector<std::wstring> upgrade;
        if (c.upgrade)
            upgrade.emplace_back(c.upgrade);
        Install(kNewerPackage, upgrade);
        EXPECT_EQ(InstalledDisplayVersion(), kNewerVersion);
        EXPECT_EQ(MachineRunValue(), c.expected ? std::optional<std::wstring>(InstalledExe()) : std::nullopt);
        for (const std::wstring& product : InstalledProducts())
            ASSERT_EQ(Msiexec({L"/x", product, L"/qn"}), std::optional<DWORD>(0));
    }
}

TEST_F(Msi, OlderPackageIsRefusedAndTheNewerVersionStaysInstalledAndRunning) {
    Install(kNewerPackage);
    HWND window = nullptr;
    testdriver::ChildProcess& program = StartInstalled(&window);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(Msiexec({L"/i", PackagePath(kPackage), L"/qn"}), std::optional<DWORD>(kInstallFailure));

    EXPECT_EQ(InstalledDisplayVersion(), kNewerVersion);
    ExpectInstalledFilesOf(PackagePath(L"newer-bin\\"));
    EXPECT_TRUE(program.IsRunning()) << "a refused package ended the program";
    RequestExit(program, window);
}

TEST_F(Msi, SilentUninstallEndsTheProgramRemovesWhatWasInstalledAndKeepsEachUsersData) {
    Install(kPackage, {L"AUTOSTART=1"});
    StoreSettingAndHistory();
    WriteString(HKEY_CURRENT_USER, kRunKey, L"OtherTool", L"C:\\Tools\\other.exe");
    HWND window = nullptr;
    testdriver::ChildProcess& program = StartInstalled(&window);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(Msiexec({L"/x", PackagePath(kPackage), L"/qn"}), std::optional<DWORD>(0));

    EXPECT_EQ(program.WaitForExit(kWindowTimeoutMs), std::optional<DWORD>(0)) << "the program was not ended";
    EXPECT_TRUE(InstalledProducts().empty());
    for (const std::wstring& name : kInstalledFiles)
        EXPECT_FALSE(FileExists(InstallFolder() + L"\\" + name)) << std::string(name.begin(), name.end());
    EXPECT_EQ(InstalledShortcut(), L"");
    EXPECT_EQ(MachineRunValue(), std::nullopt);
    EXPECT_EQ(UserRunValue(L"OtherTool"), std::optional<std::wstring>(L"C:\\Tools\\other.exe"));
    ExpectSettingAndHistoryKept();
}

} // namespace
