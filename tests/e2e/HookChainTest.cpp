// What the rest of the keyboard hook chain gets from the program: presses it does nothing with go on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "HookFixture.h"
#include "TestDriver.h"

namespace {
using e2e::ChainObserver;
using e2e::kTimeoutMs;

class HookChain : public e2e::Hooked {};

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// Real X key events, as a user's keyboard sends them (SendInput does not lose a release; X can): xdotool, a Linux
// program, started through Wine, which hands back no process to wait for, so its shell leaves a mark when done.
// False when it could not run (no xdotool), or did not finish in time.
bool XKeys(const std::string& keys) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t folder[MAX_PATH] = {};
    if (!toUnix || !GetTempPathW(MAX_PATH, folder))
        return false;
    const std::wstring mark = std::wstring(folder) + L"glimmet-xkeys-" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(mark.c_str());
    char* unixMark = toUnix(mark.c_str());
    if (!unixMark)
        return false;
    const std::string script = "xdotool " + keys + " && touch '" + unixMark + "'";
    HeapFree(GetProcessHeap(), 0, unixMark);
    std::wstring command = L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    if (started.hProcess)
        CloseHandle(started.hProcess);
    if (started.hThread)
        CloseHandle(started.hThread);
    const bool done =
        testdriver::WaitFor([&] { return GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES; }, kTimeoutMs);
    DeleteFileW(mark.c_str());
    return done;
}

std::vector<ChainObserver::Event> SeenOf(DWORD vk) {
    std::vector<ChainObserver::Event> seen;
    for (const ChainObserver::Event& e : ChainObserver::Seen())
        if (e.vk == vk)
            seen.push_back(e);
    return seen;
}
} // namespace

TEST_F(HookChain, PrintScreenTheProgramIgnoresRightAfterACaptureGoesOnDownTheChain) {
    ChainObserver observer;
    ASSERT_TRUE(observer.Installed());
    StartHooked();
    // Two presses in one go: the first starts a capture, the second comes long before the next re-arm, and the
    // program does nothing with it. That one, press and release, goes on to the hook installed before the program's.
    std::vector<INPUT> keys = {Key(VK_SNAPSHOT, false), Key(VK_SNAPSHOT, true), Key(VK_SNAPSHOT, false),
                               Key(VK_SNAPSHOT, true)};
    ASSERT_EQ(SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_F10)); // the last key: once it arrived, everything before it did
    ASSERT_TRUE(testdriver::WaitFor([] { return ChainObserver::Saw(VK_F10, true); }, kTimeoutMs));
    const std::vector<ChainObserver::Event> seen = SeenOf(VK_SNAPSHOT);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].up);
    EXPECT_TRUE(seen[1].up);
    // The overlay is the first press's, still open: the second never reached the program as a request.
    EXPECT_TRUE(OverlayShowing());
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
    ExitAndExpectNoPicture();
}

TEST_F(HookChain, ClicksAndTheWheelWithoutMovingNeverReinstallTheHook) {
    ASSERT_TRUE(testdriver::MouseMove(e2e::kPatternLeft + 200, e2e::kPatternTop + 150));
    StartHooked();
    // A window in the foreground, as on a user's desktop: without one Wine gives no program any raw input.
    SetForegroundWindow(pattern->hwnd);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, kTimeoutMs));
    // Installed after the program's hook, this one is called first: it sees PrintScreen, which the program withholds,
    // for as long as the program does not install its hook again (which would put it in front once more).
    ChainObserver observer;
    ASSERT_TRUE(observer.Installed());
    // Mouse input without movement over several of the hook thread's checks (2 s each), all long before the
    // watchdog's first health check (30 s after the start).
    const ULONGLONG until = GetTickCount64() + 7000;
    while (GetTickCount64() < until) {
        INPUT mouse[3] = {};
        for (INPUT& in : mouse)
            in.type = INPUT_MOUSE;
        mouse[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        mouse[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        mouse[2].mi.dwFlags = MOUSEEVENTF_WHEEL;
        mouse[2].mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        ASSERT_EQ(SendInput(3, mouse, sizeof(INPUT)), 3u);
        testdriver::PumpMessages(300);
    }
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(testdriver::KeyPress(VK_F10));
    ASSERT_TRUE(testdriver::WaitFor([] { return ChainObserver::Saw(VK_F10, true); }, kTimeoutMs));
    EXPECT_TRUE(ChainObserver::Saw(VK_SNAPSHOT, false)) << "the program's hook was installed again";
}

TEST_F(HookChain, PrintScreenAfterAnEscThatClosedTheOverlayOpensItAgainWithRealKeys) {
    // X sends keys to the window under the pointer: the test's own pattern window, or the overlay once it shows.
    ASSERT_TRUE(testdriver::MouseMove(e2e::kPatternLeft + 200, e2e::kPatternTop + 150));
    StartHooked();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A request within the second after the last capture began is ignored: the key is pressed again until the
        // overlay shows, as a user would, and a hotkey that stays dead fails at the deadline.
        ASSERT_TRUE(testdriver::WaitFor([&] { return XKeys("key Print") && WaitOverlay(true, 300); }, kTimeoutMs));
        // Esc held as a user holds it, longer than the overlay takes to close: its release comes after the
        // pointer's window has taken the keyboard again.
        ASSERT_TRUE(XKeys("keydown Escape"));
        ASSERT_TRUE(WaitOverlay(false));
        ASSERT_TRUE(XKeys("keyup Escape"));
    }
    ExitAndExpectNoPicture();
}
