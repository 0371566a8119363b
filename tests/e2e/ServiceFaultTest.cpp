// Faults around an upload, with the real program against the reference service: replies that break off, are not
// JSON or are far too large; a service that stalls; the settings key deleted or given a foreign value type while the
// program runs; and the tray icon's animation after a "TaskbarCreated" that found the icon still in place.
// Test fixtures: glimmet_service (the harness starts it before these tests run)
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TrayProbe.h"
#include "UploadFixture.h"

namespace {
using namespace e2e;
constexpr UINT kTrayIconMessage = WM_APP + 1;
const std::wstring kRegistryErrorCaption = L"Glimmet: Ошибка обращения к реестру";

class ServiceFault : public Upload {
protected:
    // Records below the history key; none when the key is missing.
    static DWORD HistoryRecords() {
        HKEY history = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history) !=
            ERROR_SUCCESS)
            return 0;
        DWORD entries = 0;
        RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &entries, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(history);
        return entries;
    }
    // The main window handles a sent message within a second: the program is not stuck in a wait of its own.
    bool Responsive() const { return testdriver::Send(window, WM_NULL, 0, 0, 1000).has_value(); }
    // The tray menu opens on a right click of the icon and closes with Esc.
    bool TrayMenuOpensAndCloses() {
        if (!testdriver::MouseMove(600, 400) || !testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP))
            return false;
        HWND menu = nullptr;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == L"#32768" && w.visible)
                        menu = w.hwnd;
                return menu != nullptr;
            },
            kTimeoutMs);
        return menu && testdriver::KeyPress(VK_ESCAPE) &&
               testdriver::WaitFor([&] { return !IsWindowVisible(menu); }, kTimeoutMs);
    }
    SIZE_T PeakWorkingSet() const {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        return GetProcessMemoryInfo(program->Handle(), &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
    }
};

TEST_F(ServiceFault, BrokenRepliesEndInTheDefaultBoxWithNothingRecorded) {
    struct Case {
        const char* reply;
        size_t uploads; // a broken-off reply is a failed attempt; a complete but unreadable one fails the pass
    } cases[] = {{"garbage", 5}, {"drop", 15}, {"huge:52428800", 5}};
    SIZE_T garbagePeak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_EQ(Admin(L"requests/clear").status, 200u);
        ASSERT_EQ(Admin(L"fail", std::string("upload=") + c.reply).status, 200u);
        // The last case's picture waits in the outbox and would be offered again at this start.
        for (const std::wstring& name : OutboxFiles())
            DeleteFileW((temp + L"\\Outbox\\" + name).c_str());
        // A program of its own for each: a capture within a second of the last one would be ignored.
        ASSERT_NO_FATAL_FAILURE(CaptureSelection());
        HWND box = testdriver::FindMessageBox(kUploadErrorCaption, 45000, program->Pid());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(testdriver::MessageBoxText(box), kUploadFailedText);
        EXPECT_EQ(Requests("upload").size(), c.uploads);
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        EXPECT_TRUE(WaitForNoTempFile());
        ExpectTheFlowEndedWithoutAResultWindow();
        EXPECT_EQ(HistoryRecords(), 0u);
        EXPECT_TRUE(Responsive());

        // 50 MB of reply must not be held: the transport stops reading at its limit. The garbage run, the same flow
        // with a small reply, is the measure.
        const SIZE_T peak = PeakWorkingSet();
        std::printf("%s: peak working set %.1f MiB\n", c.reply, peak / 1048576.0);
        if (c.reply == std::string("garbage")) {
            garbagePeak = peak;
        } else if (garbagePeak != 0 && peak > garbagePeak) {
            EXPECT_LT(peak - garbagePeak, SIZE_T(32) << 20);
        }
        ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
    }
}

TEST_F(ServiceFault, StalledAttemptEndsByTheReadTimeOutAndTheNextOneIsAccepted) {
    // The service would hold the request for 20 s (the harness's stall limit); the upload waits 5 s for a reply.
    ASSERT_EQ(Admin(L"fail", "upload*1=stall").status, 200u);
    ASSERT_NO_FATAL_FAILURE(CaptureSelection());
    ASSERT_TRUE(WaitForRequests("upload", 1));
    EXPECT_TRUE(Responsive());
    ASSERT_TRUE(WaitForRequests("upload", 2, 15000)) << "the second attempt follows the time-out, not the stall";
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Requests("upload").size(), 2u);
    EXPECT_EQ(HistoryRecords(), 1u);
}

TEST_F(ServiceFault, WhileTheServiceStallsTheProgramStaysUsableAndTheUploadEndsWhenItResumes) {
    ASSERT_EQ(Admin(L"fail", "upload=stall").status, 200u);
    ASSERT_NO_FATAL_FAILURE(CaptureSelection());
    ASSERT_TRUE(WaitForRequests("upload", 1));
    EXPECT_TRUE(Responsive());
    EXPECT_TRUE(TrayMenuOpensAndCloses());
    // The hook's handler window answers too: a key press would still reach the program.
    HWND handler =
        testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", 0, program->Pid());
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(testdriver::Send(handler, WM_NULL, 0, 0, 1000).has_value());
    EXPECT_EQ(HistoryRecords(), 0u);
    // Resumed: the stalled attempt breaks off and the next one gets the real reply.
    ASSERT_EQ(Admin(L"reset").status, 200u);
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(HistoryRecords(), 1u);
    EXPECT_TRUE(WaitForNoWaitingPicture());
}

TEST_F(ServiceFault, SettingsKeyBrokenWhileRunningGivesTheRegistryErrorAndTheProgramEnds) {
    struct Case {
        const char* name;
        void (*breakKey)();
    } cases[] = {
        {"key deleted",
         [] {
             ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str()), ERROR_SUCCESS);
             RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\Glimmet");
         }},
        {"user id of a number type",
         [] {
             const DWORD number = 7;
             ASSERT_EQ(
                 RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), L"UserID", REG_DWORD, &number, sizeof number),
                 ERROR_SUCCESS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_NE(window, nullptr);
        // The upload reads the user id afresh: that read meets the broken key.
        c.breakKey();
        ASSERT_NO_FATAL_FAILURE(CaptureSelection());
        HWND box = testdriver::FindMessageBox(kRegistryErrorCaption, kTimeoutMs, program->Pid());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(testdriver::MessageBoxText(box),
                  L"Ошибка обращения к системному реестру Windows. Приложение будет остановлено.");
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
        EXPECT_EQ(testdriver::FindMessageBox(kUploadErrorCaption, 0), nullptr) << "no upload box after the error";
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(HistoryRecords(), 0u);
        // The next case starts from the fixture's settings again.
        ASSERT_TRUE(ResetProductState().empty());
        StoreString(L"ServiceUrl", service);
        StoreDword(L"CameraSound", 0);
        StoreDword(L"FileSaveLocation", 0);
        StoreDword(L"FileSaveExtension", 0);
    }
}

TEST_F(ServiceFault, LinkCopyWhileAnotherProgramHoldsTheClipboardGivesTheWarningBox) {
    ASSERT_NO_FATAL_FAILURE(CaptureSelection());
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(OpenClipboard(pattern->hwnd)); // held by the test, another process
    ASSERT_TRUE(ClickControl(GetDlgItem(viewer, kCopyLinkButtonId)));
    HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к буфферу обмена", kTimeoutMs, program->Pid());
    CloseClipboard();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"Не удалось скопировать ссылку в буффер обмена\r\n"
                                               L"Буфер обмена занят программой «glimmet_e2e_tests.exe»");
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
    EXPECT_TRUE(Responsive());
}

TEST_F(ServiceFault, TaskbarCreatedThatFindsTheIconInPlaceLeavesItAnimating) {
    Start();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return TrayHoldsIcon(window); }, kTimeoutMs));
    // Windows also sends it when only the taskbar's look changes; the icon is still there then.
    ASSERT_TRUE(SendTaskbarCreated(window));
    EXPECT_TRUE(TrayHoldsIcon(window));

    ASSERT_EQ(Admin(L"fail", "upload=stall").status, 200u);
    ASSERT_NO_FATAL_FAILURE(CaptureSelection());
    ASSERT_TRUE(WaitForRequests("upload", 1));
    // While the upload waits, the icon cycles its two frames every 100 ms.
    std::set<std::vector<std::uint32_t>> frames;
    testdriver::WaitFor(
        [&] {
            std::vector<std::uint32_t> pixels = TrayIconPixels();
            if (!pixels.empty())
                frames.insert(pixels);
            return frames.size() >= 2;
        },
        3000);
    EXPECT_GE(frames.size(), 2u) << "the icon shows one picture only";
    ASSERT_EQ(Admin(L"reset").status, 200u);
    ASSERT_NE(Viewer(), nullptr);
}
} // namespace
