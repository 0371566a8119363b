#include "platform/MessagePump.h"

#include <vector>

#include "platform/Unique.h"

namespace {
enum class PumpEnd { Signalled, TimedOut, Quit };
constexpr ULONGLONG kNoDeadline = ~0ULL;

// Dispatches what is queued, then sleeps until a message comes, `handle` (when given) is signalled or the deadline
// passes.
PumpEnd PumpUntil(HANDLE handle, ULONGLONG deadline) {
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return PumpEnd::Quit;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (handle && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
            return PumpEnd::Signalled;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return PumpEnd::TimedOut;
        const DWORD wait = deadline == kNoDeadline ? INFINITE : static_cast<DWORD>(deadline - now);
        MsgWaitForMultipleObjectsEx(handle ? 1 : 0, handle ? &handle : nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// The threads this thread's RunWhilePumping calls wait for, innermost last.
thread_local std::vector<HANDLE> workInHand;

DWORD WINAPI RunWork(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    return 0;
}
} // namespace

bool PumpMessagesFor(DWORD waitMs) {
    return PumpUntil(nullptr, GetTickCount64() + waitMs) != PumpEnd::Quit;
}

void RunWhilePumping(std::function<void()> work) {
    // A plain Win32 thread: it owns nothing of the C++ runtime that the program's end could take away under it.
    UniqueHandle thread(CreateThread(nullptr, 0, &RunWork, &work, 0, nullptr));
    if (!thread) {
        work();
        return;
    }
    workInHand.push_back(thread.get());
    if (PumpUntil(thread.get(), kNoDeadline) == PumpEnd::Quit)
        WaitForSingleObject(thread.get(), INFINITE); // `work` uses the caller's data: it must end before they do
    workInHand.pop_back();
}

bool FinishWorkInHand(DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (HANDLE thread : workInHand) {
        const ULONGLONG now = GetTickCount64();
        if (WaitForSingleObject(thread, now >= deadline ? 0 : static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0)
            return false;
    }
    return true;
}
