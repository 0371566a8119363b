// The hook path of the Windows build under Wine. In this thread: the parts of one hook call (finding the handler
// window, the record's address check, the live snapshot of 41 GetAsyncKeyState queries) and the whole call of the
// library's hookProc through the handler window, the hooker and the manager to the posted message. From another
// thread: SendInput of PrintScreen to the dispatch of the posted action message, against the same SendInput to a
// bare low-level hook (the system's own delivery, our baseline). Also counts the C++ allocations made on the hook's
// thread. The manager's hook runs on a thread of its own; the direct calls go through a hooker of this thread with
// the manager's callback, which is what that thread does for each event. Prints figures and ratios; fails on nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "BenchLine.h"
#include "HookProc.h"
#include "base/Messages.h"
#include "hotkeys/HookHandler.h"
#include "hotkeys/HotKeyManager.h"

namespace {
thread_local bool counting = false;
// The manager's hook thread, whose allocations count while the presses run.
std::atomic<DWORD> countedThread{0};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting || (countedThread != 0 && GetCurrentThreadId() == countedThread))
        ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {
double TicksPerMicrosecond() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
}
LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

struct Figures {
    double median, p99;
};
Figures Summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Allocations are counted inside the calls only, not in this bookkeeping.
template <class Body> double MicrosecondsPerCall(int calls, Body body) {
    std::vector<double> rounds;
    rounds.reserve(9);
    for (int round = 0; round < 9; ++round) {
        counting = true;
        const LONGLONG start = Now();
        for (int i = 0; i < calls; ++i)
            body();
        const LONGLONG end = Now();
        counting = false;
        rounds.push_back(static_cast<double>(end - start) / TicksPerMicrosecond() / calls);
    }
    return Summarise(rounds).median;
}

// Arrival times of the action messages, written by the window procedure on this thread.
std::vector<LONGLONG> arrivals;
std::atomic<int> arrived{0};
LRESULT CALLBACK SinkProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HotKeyActionMessage && arrivals.size() < arrivals.capacity()) {
        arrivals.push_back(Now());
        arrived.fetch_add(1);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The baseline hook: notes the time of the key press and passes it on.
LRESULT CALLBACK BareHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN && arrivals.size() < arrivals.capacity()) {
        arrivals.push_back(Now());
        arrived.fetch_add(1);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// Presses PrintScreen `count` times from another thread, one press at a time, each after the previous one arrived,
// while this thread pumps; the latencies from SendInput to arrival in microseconds.
std::vector<double> PressAndWait(int count) {
    arrivals.clear();
    arrived = 0;
    std::vector<LONGLONG> sent(static_cast<std::size_t>(count));
    std::atomic<bool> done{false};
    std::thread presser([&] {
        for (int i = 0; i < count; ++i) {
            INPUT press[] = {Key(VK_SNAPSHOT, false), Key(VK_SNAPSHOT, true)};
            sent[static_cast<std::size_t>(i)] = Now();
            SendInput(2, press, sizeof(INPUT));
            const ULONGLONG deadline = GetTickCount64() + 2000;
            while (arrived.load() <= i && GetTickCount64() < deadline)
                Sleep(0);
        }
        done = true;
    });
    counting = true;
    MSG message;
    while (!done) {
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
    }
    counting = false;
    presser.join();
    std::vector<double> latencies;
    for (std::size_t i = 0; i < arrivals.size() && i < sent.size(); ++i)
        latencies.push_back(static_cast<double>(arrivals[i] - sent[i]) / TicksPerMicrosecond());
    return latencies;
}
} // namespace

int wmain() {
    arrivals.reserve(4096);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &SinkProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"GlimmetBenchSink";
    RegisterClassW(&windowClass);
    HWND sink = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);

    HotKeyManager manager(sink);
    // The direct calls: a handler window on this thread with the manager's callback, gone before the manager's own.
    auto direct = std::make_unique<KeyboardHooker>("Glimmet");
    if (!direct->Start(&HotKeyManager::OnKeyEvent, &manager)) {
        std::printf("hotkey bench: no handler window\n");
        return 0;
    }
    const std::string title = direct->WindowName();
    KBDLLHOOKSTRUCT event{};
    event.vkCode = 'A';
    const AsyncKeyState keyState;
    constexpr int kCalls = 2000;

    std::printf("hook path under Wine (median of 9 rounds of %d calls)\n", kCalls);
    const double find = MicrosecondsPerCall(kCalls, [&] {
        if (!FindWindowA("THookHandlerForm", title.c_str()))
            std::printf("?");
    });
    const double check = MicrosecondsPerCall(kCalls, [&] {
        if (!IsReadableMemory(&event, sizeof(DWORD)))
            std::printf("?");
    });
    const double snapshot = MicrosecondsPerCall(kCalls, [&] {
        const KBDHK live(keyState, event.vkCode);
        if (live.characterKey != 'A')
            std::printf("?");
    });
    // The library's hook procedure called as the system calls it, for a key that is no hotkey and for one that is
    // (its message is drained untimed by the next round's pump: a post costs only the queueing here).
    allocations = 0;
    bool released = true;
    const double plainKey = MicrosecondsPerCall(kCalls, [&] {
        // Press and release in turn: a press of a key already down would be a repeat, decided sooner.
        released = !released;
        hookProc(HC_ACTION, released ? WM_KEYUP : WM_KEYDOWN, reinterpret_cast<LPARAM>(&event));
    });
    KBDLLHOOKSTRUCT hotkey{};
    hotkey.vkCode = VK_ESCAPE;
    const double hotkeyPress = MicrosecondsPerCall(200, [&] {
        hookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&hotkey));
        hookProc(HC_ACTION, WM_KEYUP, reinterpret_cast<LPARAM>(&hotkey));
        MSG posted;
        while (PeekMessageW(&posted, sink, HotKeyActionMessage, HotKeyActionMessage, PM_REMOVE)) {
        }
    });
    const long directAllocations = allocations;
    direct->Stop();
    direct.reset();
    if (!manager.InitHandler()) {
        std::printf("hotkey bench: no hook thread\n");
        return 0;
    }
    std::printf("  FindWindowA of the handler window      %8.2f us/call\n", find);
    std::printf("  record address check (VirtualQuery)    %8.2f us/call\n", check);
    std::printf("  live snapshot (41 GetAsyncKeyState)    %8.2f us/call\n", snapshot);
    std::printf(
        "  whole hookProc, key that is no hotkey  %8.2f us/call  (%.0f%% finding the window, %.0f%% snapshot)\n",
        plainKey, 100 * find / plainKey, 100 * snapshot / plainKey);
    std::printf("  whole hookProc, hotkey press + release (post + drain) %8.2f us\n", hotkeyPress);
    std::printf("  C++ allocations in %d hook calls       %8ld\n", kCalls * 9 + 2 * 200 * 9, directAllocations);
    bench::Line("whole hookProc, key that is no hotkey (Wine)", plainKey, "us/call");
    bench::Line("whole hookProc, hotkey press and release: post + drain (Wine)", hotkeyPress, "us/pair");

    // SendInput from another thread, first to a bare hook of this thread, then through the real one.
    constexpr int kPresses = 300;
    HHOOK bare = SetWindowsHookExW(WH_KEYBOARD_LL, &BareHook, GetModuleHandleW(nullptr), 0);
    const Figures baseline = Summarise(PressAndWait(kPresses));
    UnhookWindowsHookEx(bare);
    if (!manager.Hook()) {
        std::printf("hotkey bench: the hook could not be installed\n");
        return 0;
    }
    allocations = 0;
    countedThread = GetWindowThreadProcessId(manager.Hooker().HandlerWindow(), nullptr);
    std::vector<double> latencies = PressAndWait(kPresses);
    countedThread = 0;
    const long pathAllocations = allocations;
    (void)manager.Unhook();
    if (latencies.size() < static_cast<std::size_t>(kPresses)) {
        std::printf("hotkey bench: %zu of %d presses arrived\n", latencies.size(), kPresses);
        if (latencies.empty())
            return 0;
    }
    const Figures hooked = Summarise(latencies);
    std::printf("SendInput of PrintScreen from another thread (%d presses)\n", kPresses);
    std::printf("  to a bare hook's call (baseline)       median %8.1f us  p99 %8.1f us\n", baseline.median,
                baseline.p99);
    std::printf("  to the posted action message           median %8.1f us  p99 %8.1f us  (%.2fx baseline)\n",
                hooked.median, hooked.p99, hooked.median / baseline.median);
    std::printf("  C++ allocations on the hook's thread   %8ld\n", pathAllocations);
    bench::Line("SendInput PrintScreen to the posted action, median (Wine)", hooked.median, "us",
                "SendInput to a bare hook's call, median", baseline.median);
    bench::Line("SendInput PrintScreen to the posted action, p99 (Wine)", hooked.p99, "us",
                "SendInput to a bare hook's call, p99", baseline.p99);
    bench::Line("C++ allocations on the hook's thread, 300 presses (Wine)", static_cast<double>(pathAllocations),
                "allocations");
    DestroyWindow(sink);
    return 0;
}
