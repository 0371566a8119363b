// The installer and the uninstaller as an administrator meets them, run for real under Wine: a silent install with
// everything Windows shows of it, an upgrade over a running older build, and the two ways out (silent, and the user
// declining to keep the history).
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ReleaseSupport.h"
#include "TestDriver.h"

namespace {
using namespace release;

constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kUninstallTimeoutMs = 60000;
constexpr DWORD kWindowTimeoutMs = 15000;
const std::wstring kVersion = L"" GLIMMET_RELEASE_VERSION;
const std::wstring kOldVersion = L"" GLIMMET_RELEASE_OLD_VERSION;
const std::vector<std::wstring> kInstalledFiles = {L"Glimmet.exe",
                                                   L"HOOKPROC.DLL",
                                                   L"Updater.exe",
                                                   L"THIRD-PARTY-NOTICES.txt",
                                                   L"tessdata\\rus.traineddata",
                                                   L"tessdata\\eng.traineddata"};

// The text of a wizard's Next/Install/Finish button without its access-key marks.
std::wstring NextButtonText(HWND wizard) {
    wchar_t text[64] = {};
    GetDlgItemTextW(wizard, IDOK, text, 64);
    std::wstring plain;
    for (const wchar_t* c = text; *c; ++c)
        if (*c != L'&')
            plain += *c;
    return plain;
}

struct ControlSearch {
    const std::wstring& prefix;
    HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM data) {
    auto& search = *reinterpret_cast<ControlSearch*>(data);
    // WM_GETTEXT: GetWindowText of another process's edit control reads no text.
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &copied);
    if (std::wstring(text).rfind(search.prefix, 0) == 0) {
        search.found = child;
        return FALSE;
    }
    return TRUE;
}

// The first control anywhere inside the window whose text starts with `prefix`.
HWND FindControl(HWND window, const std::wstring& prefix) {
    ControlSearch search{prefix, nullptr};
    EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible wizard window of the process whose Next button reads `button`.
HWND FindWizard(DWORD pid, const std::wstring& button, DWORD timeoutMs) {
    HWND wizard = nullptr;
    testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
                if (w.className == L"#32770" && w.visible && NextButtonText(w.hwnd) == button)
                    wizard = w.hwnd;
            return wizard != nullptr;
        },
        timeoutMs);
    return wizard;
}

// Waits for the wizard's page that shows a control starting with `text`, then presses the enabled Next button
// when it reads `button`.
bool Advance(HWND wizard, const std::wstring& text, const std::wstring& button, DWORD timeoutMs) {
    const bool ready = testdriver::WaitFor(
        [&] {
            return FindControl(wizard, text) != nullptr && NextButtonText(wizard) == button &&
                   IsWindowEnabled(GetDlgItem(wizard, IDOK));
        },
        timeoutMs);
    return ready && testdriver::PressButton(wizard, IDOK);
}

class Installer : public InstallerTest {
protected:
    // What the uninstaller must leave: the folder gone unless other files are in it, the shortcut, this copy's
    // start-with-Windows values (the machine's and the user's) and the Uninstall key gone.
    static void ExpectUninstalled() {
        for (const std::wstring& name : kInstalledFiles)
            EXPECT_FALSE(FileExists(InstallFolder() + L"\\" + name)) << std::string(name.begin(), name.end());
        EXPECT_FALSE(FileExists(InstallFolder() + L"\\Uninstall.exe"));
        EXPECT_FALSE(FileExists(StartMenuShortcut()));
        EXPECT_EQ(MachineRunValue(), std::nullopt);
        EXPECT_EQ(UserRunValue(), std::nullopt);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    }
};

TEST_F(Installer, SilentInstallPlacesFilesShortcutAndUninstallEntryAndTheInstalledProgramRuns) {
    // The installing user's own choice for this copy, from before the choice was the machine's.
    WriteString(HKEY_CURRENT_USER, kRunKey, L"Glimmet", InstalledExe());
    InstallSilently(L"Glimmet-setup.exe", {L"/AUTOSTART=1"});

    for (const std::wstring& name : kInstalledFiles)
        EXPECT_EQ(FileBytes(InstallFolder() + L"\\" + name), FileBytes(testdriver::BesideThisExe(name)))
            << std::string(name.begin(), name.end()) << " is not the build's";
    const std::wstring uninstaller = InstallFolder() + L"\\Uninstall.exe";
    EXPECT_TRUE(FileExists(uninstaller));
    EXPECT_EQ(ShortcutTarget(StartMenuShortcut()), InstalledExe());
    // The same value the program's own menu item writes (the path, unquoted), for every user: in the machine's
    // Run key, and no longer in the user's, which would start the program twice.
    EXPECT_EQ(MachineRunValue(), InstalledExe());
    EXPECT_EQ(UserRunValue(), std::nullopt);

    ExpectStrings(HKEY_LOCAL_MACHINE, kUninstallKey,
                  {
                      {L"DisplayName", L"Glimmet"},
                      {L"DisplayVersion", kVersion},
                      {L"Publisher", L"Glimmet"},
                      {L"DisplayIcon", InstalledExe() + L",0"},
                      {L"InstallLocation", InstallFolder()},
                      {L"UninstallString", L"\"" + uninstaller + L"\""},
                      {L"QuietUninstallString", L"\"" + uninstaller + L"\" /S"},
                  });
    unsigned long long bytes = 0;
    std::vector<std::wstring> everyFile = kInstalledFiles;
    everyFile.push_back(L"Uninstall.exe");
    for (const std::wstring& name : everyFile)
        bytes += FileBytes(InstallFolder() + L"\\" + name).value_or(std::string()).size();
    const std::optional<DWORD> size = ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize");
    ASSERT_TRUE(size.has_value());
    EXPECT_NEAR(static_cast<double>(*size), static_cast<double>(bytes) / 1024, 8) << "EstimatedSize is in KiB";

    HWND window = nullptr;
    testdriver::ChildProcess& program = StartInstalled(&window);
    ASSERT_NE(window, nullptr);
    RequestExit(program, window);
}

TEST_F(Installer, WizardOffersStartWithWindowsAndStartsTheInstalledProgramAtTheEnd) {
    testdriver::ChildProcess setup;
    ASSERT_TRUE(setup.Start(PackagePath(L"Glimmet-setup.exe")));
    HWND wizard = FindWizard(setup.Pid(), L"Далее >", kWindowTimeoutMs);
    ASSERT_NE(wizard, nullptr) << "no installer window";
    ASSERT_TRUE(Advance(wizard, L"Вас приветствует мастер установки Glimmet", L"Далее >", kWindowTimeoutMs));
    ASSERT_TRUE(Advance(wizard, InstallFolder(), L"Далее >", kWindowTimeoutMs)) << "no folder page";
    HWND autoStart = nullptr;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] { return (autoStart = FindControl(wizard, L"Запускать Glimmet при входе в Windows")) != nullptr; },
        kWindowTimeoutMs))
        << "no start-with-Windows page";
    EXPECT_EQ(SendMessageW(autoStart, BM_GETCHECK, 0, 0), BST_CHECKED) << "a new install offers it switched on";
    ASSERT_TRUE(Advance(wizard, L"Запускать Glimmet", L"Установить", kWindowTimeoutMs));
    HWND run = nullptr;
    ASSERT_TRUE(testdriver::WaitFor([&] { return (run = FindControl(wizard, L"Запустить Glimmet")) != nullptr; },
                                    kUninstallTimeoutMs))
        << "no finish page";
    EXPECT_EQ(SendMessageW(run, BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(Advance(wizard, L"Запустить Glimmet", L"Готово", kWindowTimeoutMs));
    EXPECT_EQ(setup.WaitForExit(kWindowTimeoutMs), std::optional<DWORD>(0));

    EXPECT_EQ(MachineRunValue(), InstalledExe());
    // Explorer starts the program, so it is no child of the test: find it by its window and end it by its id.
    HWND window = testdriver::FindTopLevelWindow(L"TMainForm", L"", kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << "the installer did not start the program";
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    ASSERT_NE(program, nullptr);
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(program, 0, image, &length);
    EXPECT_EQ(lstrcmpiW(image, InstalledExe().c_str()), 0) << "another program was started";
    testdriver::Post(window, kExitRequestMessage);
    if (!testdriver::WaitForHandle(program, kWindowTimeoutMs)) {
        TerminateProcess(program, 1);
        ADD_FAILURE() << "the started program did not end on request";
    }
    CloseHandle(program);
}

TEST_F(Installer, UpgradeEndsTheRunningOlderBuildReplacesItsFilesAndKeepsSettingsHistoryAndStartChoice) {
    InstallSilently(L"Glimmet-old-setup.exe", {L"/AUTOSTART=1"});
    ASSERT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), kOldVersion);
    ASSERT_EQ(FileBytes(InstalledExe()), FileBytes(PackagePath(L"old-bin\\Glimmet.exe")));
    StoreSettingAndHistory();
    HWND window = nullptr;
    testdriver::ChildProcess& older = StartInstalled(&window);
    ASSERT_NE(window, nullptr);
    // Another program's main window of the same class, which the installer must leave alone.
    WNDCLASSW decoyClass{};
    decoyClass.lpfnWndProc = DefWindowProcW;
    decoyClass.hInstance = GetModuleHandleW(nullptr);
    decoyClass.lpszClassName = L"TMainForm";
    RegisterClassW(&decoyClass);
    HWND decoy = CreateWindowExW(0, L"TMainForm", L"Another program", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                 decoyClass.hInstance, nullptr);
    ASSERT_NE(decoy, nullptr);

    // No /AUTOSTART: an upgrade keeps the choice made before.
    InstallSilently(L"Glimmet-setup.exe");

    MSG message{};
    EXPECT_FALSE(PeekMessageW(&message, decoy, kExitRequestMessage, kExitRequestMessage, PM_REMOVE))
        << "the installer asked another program to end";
    DestroyWindow(decoy);
    UnregisterClassW(L"TMainForm", decoyClass.hInstance);

    EXPECT_EQ(older.WaitForExit(kWindowTimeoutMs), std::optional<DWORD>(0)) << "the older build was not ended";
    EXPECT_EQ(FileBytes(InstalledExe()), FileBytes(testdriver::BesideThisExe(L"Glimmet.exe")));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), kVersion);
    EXPECT_EQ(MachineRunValue(), InstalledExe());
    ExpectSettingAndHistoryKept();
}

// The silent setup's start-with-Windows switch against what the machine had: without it the value stays as it is.
TEST_F(Installer, AutostartSwitchSetsOrRemovesTheMachinesRunValueAndWithoutItLeavesItAlone) {
    const struct {
        const wchar_t* name;
        std::vector<std::wstring> args;
        bool before;
        bool after;
    } cases[] = {
        {L"switched on", {L"/AUTOSTART=1"}, false, true},
        {L"switched off", {L"/AUTOSTART=0"}, true, false},
        {L"left as it was, on", {}, true, true},
        {L"left as it was, off", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        if (c.before)
            WriteString(HKEY_LOCAL_MACHINE, kRunKey, L"Glimmet", InstalledExe());
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Glimmet");
        InstallSilently(L"Glimmet-setup.exe", c.args);
        EXPECT_EQ(MachineRunValue(), c.after ? std::optional<std::wstring>(InstalledExe()) : std::nullopt);
        EXPECT_EQ(UserRunValue(), std::nullopt);
    }
}

TEST_F(Installer, SilentUninstallEndsTheProgramRemovesWhatWasInstalledAndNothingElse) {
    InstallSilently(L"Glimmet-setup.exe", {L"/AUTOSTART=1"});
    StoreSettingAndHistory();
    WriteString(HKEY_CURRENT_USER, kRunKey, L"OtherTool", L"C:\\Tools\\other.exe");
    // The user's own choice for this copy, as the program's menu item writes it.
    WriteString(HKEY_CURRENT_USER, kRunKey, L"Glimmet", InstalledExe());
    const std::wstring usersFile = InstallFolder() + L"\\notes.txt";
    WriteFileBytes(usersFile, "the user's own file");
    HWND window = nullptr;
    testdriver::ChildProcess& program = StartInstalled(&window);
    ASSERT_NE(window, nullptr);

    const std::optional<std::wstring> quiet = ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    ASSERT_TRUE(quiet.has_value());
    const std::vector<std::wstring> command = SplitCommandLine(*quiet);
    ASSERT_GE(command.size(), 2u);
    EXPECT_EQ(RunToEnd(command[0], {command.begin() + 1, command.end()}, kUninstallTimeoutMs), std::optional<DWORD>(0));

    EXPECT_EQ(program.WaitForExit(kWindowTimeoutMs), std::optional<DWORD>(0)) << "the program was not ended";
    ExpectUninstalled();
    EXPECT_TRUE(FileExists(usersFile)) << "the uninstaller removed a file it had not installed";
    EXPECT_EQ(UserRunValue(L"OtherTool"), std::optional<std::wstring>(L"C:\\Tools\\other.exe"));
    ExpectSettingAndHistoryKept();
}

TEST_F(Installer, UninstallWhoseUserDeclinesToKeepTheHistoryRemovesItAndKeepsTheSettings) {
    InstallSilently(L"Glimmet-setup.exe");
    StoreSettingAndHistory();

    testdriver::ChildProcess starter;
    ASSERT_TRUE(starter.Start(InstallFolder() + L"\\Uninstall.exe"));
    ASSERT_TRUE(starter.WaitForExit(kWindowTimeoutMs).has_value());
    // The uninstaller hands over to its copy in the temporary folder, which shows the pages.
    std::vector<HANDLE> copies = ChildrenOf(starter.Handle());
    ASSERT_EQ(copies.size(), 1u);
    const DWORD copyPid = GetProcessId(copies[0]);
    auto endCopy = [&] {
        if (WaitForSingleObject(copies[0], 0) == WAIT_TIMEOUT)
            TerminateProcess(copies[0], 1);
        CloseHandle(copies[0]);
    };

    HWND pages = FindWizard(copyPid, L"Удалить", kWindowTimeoutMs);
    if (!pages)
        endCopy();
    ASSERT_NE(pages, nullptr) << "no confirmation page";
    ASSERT_TRUE(testdriver::PressButton(pages, IDOK));

    HWND question = nullptr;
    const bool asked = testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(copyPid))
                if (w.className == L"#32770" && w.hwnd != pages &&
                    testdriver::MessageBoxText(w.hwnd).rfind(L"Сохранить историю", 0) == 0)
                    question = w.hwnd;
            return question != nullptr;
        },
        kWindowTimeoutMs);
    if (!asked)
        endCopy();
    ASSERT_TRUE(asked) << "the uninstaller did not ask about the history";
    ASSERT_TRUE(testdriver::PressButton(question, IDNO));
    const bool finished = testdriver::WaitFor([&] { return NextButtonText(pages) == L"Готово"; }, kUninstallTimeoutMs);
    if (finished)
        testdriver::PressButton(pages, IDOK);
    const bool ended = finished && testdriver::WaitForHandle(copies[0], kWindowTimeoutMs);
    endCopy();
    ASSERT_TRUE(ended) << "the uninstaller did not finish";

    ExpectUninstalled();
    EXPECT_FALSE(FileExists(InstallFolder())) << "the emptied install folder is left";
    EXPECT_FALSE(FileExists(AppDataFolder() + L"\\History"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::wstring(kProductKey) + L"\\History"));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kProductKey, L"JPEGQuality"), std::optional<DWORD>(77));
}

} // namespace
