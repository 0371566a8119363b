// The desktop's keyboard while the program stores a picture of the whole desktop as PNG (run on a 7680x2160
// display): a key event is sent every 10 ms with SendInput to this program's own low-level hook, installed before
// the program starts so that the program's hook is called first and holds every event up for as long as its thread
// does not answer. Under Wine the hooks run inside the sender's SendInput, so each delay is measured from when the
// key was due (a fixed schedule), not from when SendInput returned. Baseline: the same stream while the program is
// idle. Prints figures and ratios; fails on nothing. An optional argument names another Glimmet.exe (an older
// build, for a before/after figure).
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchLine.h"
#include "TestDriver.h"

namespace {
constexpr int kPeriodMs = 10;
constexpr int kCapacity = 4096;
constexpr WORD kStreamKey = VK_F24; // no hotkey, nothing reacts to it

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
double TicksPerMs() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
}

// Arrival of each stream key press at this program's hook.
LONGLONG arrivals[kCapacity];
std::atomic<int> arrived{0};
LRESULT CALLBACK ObserverHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN &&
        reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode == kStreamKey) {
        const int slot = arrived.load();
        if (slot < kCapacity) {
            arrivals[slot] = Now();
            arrived = slot + 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = (vk == VK_SNAPSHOT ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return in;
}

// Sends `count` stream keys on a 10 ms schedule, PrintScreen right before key `shotAt` (-1: never); the longest
// delay from a key's due time to its arrival, in ms.
double LongestDelay(int count, int shotAt) {
    arrived = 0;
    std::vector<LONGLONG> due(static_cast<std::size_t>(count));
    const double perMs = TicksPerMs();
    const LONGLONG start = Now() + static_cast<LONGLONG>(50 * perMs);
    for (int i = 0; i < count; ++i) {
        due[static_cast<std::size_t>(i)] = start + static_cast<LONGLONG>(i * kPeriodMs * perMs);
        while (Now() < due[static_cast<std::size_t>(i)])
            Sleep(1);
        if (i == shotAt) {
            INPUT shot[] = {Key(VK_SNAPSHOT, false), Key(VK_SNAPSHOT, true)};
            SendInput(2, shot, sizeof(INPUT));
        }
        INPUT press[] = {Key(kStreamKey, false), Key(kStreamKey, true)};
        SendInput(2, press, sizeof(INPUT));
    }
    testdriver::WaitFor([&] { return arrived.load() >= count; }, 10000);
    double longest = 0;
    int at = 0;
    for (int i = 0; i < std::min(count, arrived.load()); ++i) {
        const double delay = static_cast<double>(arrivals[i] - due[static_cast<std::size_t>(i)]) / perMs;
        if (delay > longest) {
            longest = delay;
            at = i;
        }
    }
    if (arrived.load() < count)
        std::printf("  only %d of %d keys arrived\n", arrived.load(), count);
    if (shotAt >= 0)
        std::printf("  the longest delay: key %d, due %d ms after PrintScreen\n", at, (at - shotAt) * kPeriodMs);
    return longest;
}

std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path);
    return path;
}
std::set<std::wstring> Pictures(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*.png").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void StoreSetting(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring exe = argc > 1 ? argv[1] : testdriver::BesideThisExe(L"Glimmet.exe");
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // The observer first, on a thread that does nothing else.
    std::atomic<bool> hooked{false};
    DWORD observerThread = 0;
    std::thread observer([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        observerThread = GetCurrentThreadId();
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &ObserverHook, GetModuleHandleW(nullptr), 0);
        hooked = hook != nullptr;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        if (hook)
            UnhookWindowsHookEx(hook);
    });
    testdriver::WaitFor([&] { return hooked.load(); }, 5000);

    // The whole desktop as PNG at the default level, on the desktop, at once on PrintScreen.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet");
    StoreSetting(L"FileSaveLocation", 1);
    StoreSetting(L"FileSaveExtension", 1);
    StoreSetting(L"InstantShot", 1);
    const std::wstring desktop = DesktopFolder();
    const std::set<std::wstring> before = Pictures(desktop);
    testdriver::ChildProcess program;
    HWND main = nullptr;
    if (program.Start(exe)) {
        testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", 15000, program.Pid());
        main = testdriver::FindTopLevelWindow(L"TMainForm", L"", 15000, program.Pid());
    }
    if (!hooked || !main) {
        std::printf("hook stall bench: %s\n", hooked ? "the program did not start" : "no observer hook");
        PostThreadMessageW(observerThread, WM_QUIT, 0, 0);
        observer.join();
        return 0;
    }
    testdriver::PumpMessages(3000); // the ready balloon and the start's own work pass

    const double idle = LongestDelay(300, -1);
    const double storing = LongestDelay(500, 20);
    const bool stored = testdriver::WaitFor([&] { return Pictures(desktop).size() > before.size(); }, 20000);
    std::printf("key every %d ms to a low-level hook behind the program's (%dx%d desktop)\n", kPeriodMs, width, height);
    std::printf("  longest delay, program idle           %8.1f ms\n", idle);
    std::printf("  longest delay, storing the desktop    %8.1f ms%s\n", storing,
                stored ? "" : "  (no picture was stored)");
    char figure[160];
    std::snprintf(figure, sizeof figure, "longest key delay while storing a %dx%d PNG (Wine)", width, height);
    bench::Line(figure, storing, "ms", "the same key stream, program idle", idle, "under 20 ms");

    testdriver::Post(main, 0x0400 + 11); // the program's ExitRequestMessage
    if (!program.WaitForExit(10000))
        program.Terminate();
    for (const std::wstring& name : Pictures(desktop)) {
        if (!before.count(name))
            DeleteFileW((desktop + L"\\" + name).c_str());
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet");
    PostThreadMessageW(observerThread, WM_QUIT, 0, 0);
    observer.join();
    return 0;
}
