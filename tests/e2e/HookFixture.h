// What the hotkey tests share: the program started with its hook in place, the overlay's state, and an observer
// hook that sees what the program's hook passes on down the chain.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "CaptureFixture.h"
#include "TestDriver.h"

namespace e2e {
// A low-level keyboard hook of this process on a thread of its own, installed before the program starts: the
// program's hook is then called first, and this one sees only what the program passes on down the chain.
class ChainObserver {
public:
    struct Event {
        DWORD vk;
        bool up;
    };
    ChainObserver() {
        count_ = 0;
        thread_ = std::thread([this] {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
            threadId_ = GetCurrentThreadId();
            hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &ChainObserver::Procedure, GetModuleHandleW(nullptr), 0);
            ready_ = true;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
            if (hook_)
                UnhookWindowsHookEx(hook_);
        });
        testdriver::WaitFor([this] { return ready_.load(); }, kTimeoutMs);
    }
    ~ChainObserver() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    bool Installed() const { return hook_ != nullptr; }
    static std::vector<Event> Seen() {
        std::vector<Event> seen(events_, events_ + std::min<int>(count_, kCapacity));
        return seen;
    }
    static bool Saw(DWORD vk, bool up) {
        for (const Event& e : Seen())
            if (e.vk == vk && e.up == up)
                return true;
        return false;
    }
    static void Clear() { count_ = 0; }
    // Every event that came by, also those past the capacity.
    static int Total() { return total_; }

private:
    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION) {
            const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
            const int slot = count_.load();
            if (slot < kCapacity) {
                events_[slot] = {event->vkCode, wParam == WM_KEYUP || wParam == WM_SYSKEYUP};
                count_ = slot + 1;
            }
            ++total_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static constexpr int kCapacity = 256;
    static inline Event events_[kCapacity];
    static inline std::atomic<int> count_{0};
    static inline std::atomic<int> total_{0};
    std::atomic<bool> ready_{false};
    HHOOK hook_ = nullptr;
    DWORD threadId_ = 0;
    std::thread thread_;
};

class Hooked : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        StoreDword(L"FileSaveLocation", 1); // pictures go to the desktop
        StoreDword(L"FileSaveExtension", 1);
    }

    // Starts the program and waits until its hook is in place: the hook is installed in the same step of the hook
    // thread that makes the handler window, before that window handles any message, so an answer from it means it is.
    void StartHooked() {
        StartWithPattern();
        handler = testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", kTimeoutMs,
                                                 program->Pid());
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(testdriver::Send(handler, WM_NULL).has_value());
    }

    bool OverlayShowing() const {
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            if (w.className == L"TScreenCroper" && w.visible)
                return true;
        return false;
    }
    bool WaitOverlay(bool showing, DWORD timeoutMs = kTimeoutMs) {
        return testdriver::WaitFor([&] { return OverlayShowing() == showing; }, timeoutMs);
    }

    HWND handler = nullptr;
};
} // namespace e2e
