// What the rest of the keyboard hook chain gets from the program: presses it does nothing with go on.
#include <gtest/gtest.h>

#include <windows.h>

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
