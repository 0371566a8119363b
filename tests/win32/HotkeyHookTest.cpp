// The keyboard hook under Wine: the hook library, the handler window's record check, the hooker's snapshot and the
// manager's actions, in this process. Keys come from gdriver.exe, another process, as a user's would.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include <string>
#include <vector>

#include "TestDriver.h"
#include "app/Watchdog.h"
#include "base/Messages.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyboardHooker.h"
#include "settings/RegistryError.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";

// Stands in for the main window: records the actions posted to it.
class ActionSink {
public:
    ActionSink() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ActionSink::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestActionSink";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
        actions().clear();
    }
    ~ActionSink() { DestroyWindow(hwnd); }
    static std::vector<WPARAM>& actions() {
        static std::vector<WPARAM> received;
        return received;
    }
    HWND hwnd;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == HotKeyActionMessage)
            actions().push_back(wParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// A visible window of this process in the foreground, as the window a user types into.
class UserWindow {
public:
    UserWindow()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"typed into", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {
        SetForegroundWindow(hwnd_);
    }
    ~UserWindow() { DestroyWindow(hwnd_); }
    UserWindow(const UserWindow&) = delete;
    UserWindow& operator=(const UserWindow&) = delete;
    bool InForeground() const {
        return testdriver::WaitFor([this] { return GetForegroundWindow() == hwnd_; }, 5000);
    }

private:
    HWND hwnd_;
};

// Presses keys from another process and keeps this thread's messages (and so its hook) running meanwhile.
void PressFromOutside(const std::wstring& keys) {
    testdriver::ChildProcess driver;
    ASSERT_TRUE(driver.Start(testdriver::BesideThisExe(L"gdriver.exe"), {L"key", keys}));
    ASSERT_TRUE(testdriver::WaitForHandle(driver.Handle(), 10000));
    testdriver::PumpMessages(100);
}

struct Delivered {
    HookEventRecord record;
    std::wstring snapshot;
};
std::vector<Delivered>& delivered() {
    static std::vector<Delivered> events;
    return events;
}
bool Collect(void*, const HookEventRecord& record, std::uint32_t, const KBDHK& snapshot) {
    delivered().push_back({record, snapshot.ToText(true)});
    return false;
}

LRESULT SendRecord(HWND handler, const void* payload, DWORD size, ULONG_PTR dwData = 0) {
    COPYDATASTRUCT data{};
    data.dwData = dwData;
    data.cbData = size;
    data.lpData = const_cast<void*>(payload);
    return SendMessageW(handler, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

HookEventRecord RecordFor(const void* event, std::int32_t code = HC_ACTION, std::uint32_t message = WM_KEYDOWN) {
    HookEventRecord record{};
    record.hookCode = code;
    record.message = message;
    record.eventAddress = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(event));
    return record;
}

class HotkeyHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        SetRegistryErrorReaction([this] { ++registryErrors; });
        delivered().clear();
    }
    void TearDown() override {
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    }
    int registryErrors = 0;
};
} // namespace

TEST_F(HotkeyHookTest, HookIsTrueOnlyForANewHookAndUnhookWheneverNoneRemains) {
    KeyboardHooker hooker("Glimmet");
    ASSERT_TRUE(hooker.Start(&Collect, nullptr));
    EXPECT_TRUE(hooker.Unhook()); // nothing installed yet
    ASSERT_TRUE(hooker.Hook());
    const HHOOK first = hooker.HookHandle();
    EXPECT_FALSE(hooker.Hook());
    EXPECT_EQ(hooker.HookHandle(), first);
    EXPECT_TRUE(hooker.Unhook());
    EXPECT_FALSE(hooker.IsHooked());
    EXPECT_TRUE(hooker.Unhook());

    // The library finds the handler window by its class and this title.
    EXPECT_EQ(FindWindowW(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet"), hooker.HandlerWindow());
    KeyboardHooker withoutClient("Glimmet");
    EXPECT_FALSE(withoutClient.Start(nullptr, nullptr));
    EXPECT_EQ(withoutClient.HandlerWindow(), nullptr);
}

TEST_F(HotkeyHookTest, RealHookDeliversEveryEventWithALiveSnapshotAndPassesItOn) {
    KeyboardHooker hooker("Glimmet");
    ASSERT_TRUE(hooker.Start(&Collect, nullptr));
    ASSERT_TRUE(hooker.Hook());
    PressFromOutside(L"LCONTROL+SNAPSHOT");
    ASSERT_TRUE(testdriver::WaitFor([] { return delivered().size() >= 4; }, 5000));

    struct Expected {
        std::uint32_t message;
        const wchar_t* snapshot;
    } expected[] = {
        {WM_KEYDOWN, L"LCtrl"},             // the event's own key, whatever the asynchronous state says yet
        {WM_KEYDOWN, L"LCtrl+PrintScreen"}, // LCtrl is held
        {WM_KEYUP, L"LCtrl+PrintScreen"},   // releases are delivered too; the snapshot still names their key
        {WM_KEYUP, L"LCtrl"},
    };
    ASSERT_EQ(delivered().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(delivered()[i].record.hookCode, HC_ACTION);
        EXPECT_EQ(delivered()[i].record.message, expected[i].message);
        EXPECT_EQ(delivered()[i].snapshot, expected[i].snapshot);
    }
    // Every event went on down the chain: the system saw the keys released again.
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
    EXPECT_TRUE(hooker.Unhook());
}

TEST_F(HotkeyHookTest, OnlyRecordsOfSixteenBytesWithAReadableAddressAreTaken) {
    KeyboardHooker hooker("Glimmet");
    ASSERT_TRUE(hooker.Start(&Collect, nullptr));
    HWND handler = hooker.HandlerWindow();
    ASSERT_NE(handler, nullptr);

    KBDLLHOOKSTRUCT event{};
    event.vkCode = VK_SNAPSHOT;
    // Pages of every kind a forged address could name; `tail` is the last 2 bytes of a committed page that is
    // followed by a reserved one.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const SIZE_T page = system.dwPageSize;
    auto* block = static_cast<BYTE*>(VirtualAlloc(nullptr, 4 * page, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(VirtualAlloc(block, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    ASSERT_NE(VirtualAlloc(block + 2 * page, page, MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD), nullptr);
    ASSERT_NE(VirtualAlloc(block + 3 * page, page, MEM_COMMIT, PAGE_NOACCESS), nullptr);
    block[page - 2] = VK_SNAPSHOT;

    struct Case {
        const char* what;
        HookEventRecord record;
        DWORD size;
        bool taken;
    } cases[] = {
        {"genuine", RecordFor(&event), 16, true},
        {"hook code 1 still reaches the client", RecordFor(&event, 1), 16, true},
        {"key-up still reaches the client", RecordFor(&event, HC_ACTION, WM_KEYUP), 16, true},
        {"15 bytes", RecordFor(&event), 15, false},
        {"17 bytes", RecordFor(&event), 17, false},
        {"no payload", RecordFor(&event), 0, false},
        {"null address", RecordFor(nullptr), 16, false},
        {"unmapped low address", RecordFor(reinterpret_cast<void*>(0x10)), 16, false},
        {"top of the address space", RecordFor(reinterpret_cast<void*>(~UINT_PTR{0} - 1)), 16, false},
        {"reserved, not committed", RecordFor(block + page + 8), 16, false},
        {"guard page", RecordFor(block + 2 * page + 8), 16, false},
        {"no access", RecordFor(block + 3 * page + 8), 16, false},
        {"4 bytes running off the region", RecordFor(block + page - 2), 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delivered().clear();
        BYTE payload[32] = {};
        memcpy(payload, &c.record, sizeof c.record);
        EXPECT_EQ(SendRecord(handler, payload, c.size, 0x1234), 0);
        EXPECT_EQ(delivered().size(), c.taken ? 1u : 0u);
        if (c.taken && !delivered().empty()) {
            EXPECT_EQ(delivered()[0].snapshot, L"PrintScreen");
        }
    }
    // Checking the guard page did not touch it: it is still armed.
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_EQ(VirtualQuery(block + 2 * page, &info, sizeof info), sizeof info);
    EXPECT_NE(info.Protect & PAGE_GUARD, 0u);
    VirtualFree(block, 0, MEM_RELEASE);
}

TEST_F(HotkeyHookTest, ManagerPostsTheActionOfTheLiveHookAndNothingBeforeItsHandlerIsReady) {
    ActionSink sink;
    HotKeyManager manager(sink.hwnd);
    EXPECT_FALSE(manager.Hook());
    EXPECT_FALSE(manager.Unhook());
    ASSERT_TRUE(manager.InitHandler());
    ASSERT_TRUE(manager.Hook());
    EXPECT_FALSE(manager.Hook()); // already installed
    EXPECT_TRUE(manager.Hooker().IsHooked());

    PressFromOutside(L"SNAPSHOT");
    PressFromOutside(L"RCONTROL+SNAPSHOT");
    PressFromOutside(L"LCONTROL+SNAPSHOT"); // left and right are told apart: no action
    PressFromOutside(L"ESCAPE");            // the last key: its action comes after any of the keys before it
    EXPECT_TRUE(testdriver::WaitFor(
        [] {
            const std::vector<WPARAM>& actions = ActionSink::actions();
            return std::find(actions.begin(), actions.end(), WPARAM{2}) != actions.end();
        },
        5000));
    EXPECT_EQ(ActionSink::actions(), (std::vector<WPARAM>{0, 1, 2}));
    EXPECT_TRUE(manager.Unhook());
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HotkeyHookTest, HookTakenAwayBehindTheManagersBackIsInstalledAgainByTheWatchdogCycle) {
    ActionSink sink;
    HotKeyManager manager(sink.hwnd);
    ASSERT_TRUE(manager.InitHandler());
    ASSERT_TRUE(manager.Hook());
    // What the system does to a hook that was too slow: it is gone, and the manager still holds its handle.
    ASSERT_TRUE(UnhookWindowsHookEx(manager.Hooker().HookHandle()));
    PressFromOutside(L"SNAPSHOT");
    EXPECT_TRUE(ActionSink::actions().empty());

    EXPECT_TRUE(ReinstallHook(manager));
    ASSERT_TRUE(manager.Hooker().IsHooked());
    PressFromOutside(L"SNAPSHOT");
    EXPECT_TRUE(testdriver::WaitFor([] { return !ActionSink::actions().empty(); }, 5000));
    EXPECT_EQ(ActionSink::actions(), (std::vector<WPARAM>{0}));
}

TEST_F(HotkeyHookTest, HookTakenAwayIsNoticedFromTheUsersInputWithinSecondsWithoutTheWatchdog) {
    // The window the user types into. Measured under Wine 8: the keyboard's raw input reaches no program, not even
    // one registered with RIDEV_INPUTSINK, while the desktop has no foreground window (a real desktop has one).
    UserWindow typedInto;
    ASSERT_TRUE(typedInto.InForeground());
    ActionSink sink;
    HotKeyManager manager(sink.hwnd);
    ASSERT_TRUE(manager.InitHandler());
    ASSERT_TRUE(manager.Hook());
    ASSERT_TRUE(UnhookWindowsHookEx(manager.Hooker().HookHandle()));
    // The user presses PrintScreen, sees nothing happen and tries again: the hook thread has compared the keyboard's
    // raw input with the hook's last event meanwhile and installed the hook again.
    // "Within seconds": the check runs every two seconds, so the hook is back after two of them and a second to spare;
    // the wait itself allows far longer, so that a slow return is told from none.
    const ULONGLONG start = GetTickCount64();
    const bool arrived = testdriver::WaitFor(
        [] {
            PressFromOutside(L"SNAPSHOT");
            return !ActionSink::actions().empty();
        },
        30000);
    ASSERT_TRUE(arrived) << "the hook was never installed again";
    EXPECT_LT(GetTickCount64() - start, testdriver::Scaled(5000));
    EXPECT_EQ(ActionSink::actions().front(), 0u);
    EXPECT_TRUE(manager.Unhook());
}

TEST_F(HotkeyHookTest, HookThreadAnswersWithoutAHookAndRunsAboveNormalPriority) {
    ActionSink sink;
    HotKeyManager manager(sink.hwnd);
    // No hook installed, as after a first install that failed: a broadcast or the end of the session must not wait
    // on the handler window.
    ASSERT_TRUE(manager.InitHandler());
    HWND handler = manager.Hooker().HandlerWindow();
    ASSERT_NE(handler, nullptr);
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(handler, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0);

    const DWORD threadId = GetWindowThreadProcessId(handler, nullptr);
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL);
    CloseHandle(thread);
}
