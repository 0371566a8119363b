#include "hotkeys/HookThread.h"

#include <cstdint>

namespace {
struct CallRequest {
    const std::function<bool()>* task;
    bool result;
    HANDLE done;
};

// Runs as an APC, that is inside the hook thread's alertable wait, never inside a hook call.
void CALLBACK RunCall(ULONG_PTR parameter) {
    auto* request = reinterpret_cast<CallRequest*>(parameter);
    request->result = (*request->task)();
    SetEvent(request->done);
}
} // namespace

HookThread::~HookThread() {
    Stop();
}

bool HookThread::Start(std::function<bool()> setUp, std::function<void()> tearDown, std::function<void()> tick,
                       DWORD periodMs) {
    if (thread_)
        return false;
    setUp_ = std::move(setUp);
    tearDown_ = std::move(tearDown);
    tick_ = std::move(tick);
    periodMs_ = tick_ ? periodMs : INFINITE;
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready_)
        return false;
    thread_.reset(CreateThread(nullptr, 0, &HookThread::Run, this, 0, &threadId_));
    if (!thread_)
        return false;
    HANDLE waits[] = {ready_.get(), thread_.get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 && setUpResult_)
        return true;
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    return false;
}

DWORD WINAPI HookThread::Run(void* self) {
    static_cast<HookThread*>(self)->Loop();
    return 0;
}

void HookThread::Loop() {
    // The message queue exists before anyone waits on it.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    setUpResult_ = setUp_ && setUp_();
    SetEvent(ready_.get());
    if (!setUpResult_)
        return;
    DWORD nextTick = GetTickCount() + periodMs_;
    while (!stopping_) {
        DWORD timeout = INFINITE;
        if (periodMs_ != INFINITE) {
            const auto left = static_cast<std::int32_t>(nextTick - GetTickCount());
            timeout = left > 0 ? static_cast<DWORD>(left) : 0;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
        while (!stopping_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                stopping_ = true;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (periodMs_ != INFINITE && static_cast<std::int32_t>(GetTickCount() - nextTick) >= 0) {
            nextTick = GetTickCount() + periodMs_;
            tick_();
        }
    }
    if (tearDown_)
        tearDown_();
}

bool HookThread::Call(const std::function<bool()>& task) {
    if (!thread_)
        return false;
    if (GetCurrentThreadId() == threadId_)
        return task();
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done)
        return false;
    CallRequest request{&task, false, done.get()};
    if (!QueueUserAPC(&RunCall, thread_.get(), reinterpret_cast<ULONG_PTR>(&request)))
        return false;
    // The thread only ever posts to other threads, so this wait cannot close a circle. A thread that has ended
    // runs no queued call.
    HANDLE waits[] = {done.get(), thread_.get()};
    return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 && request.result;
}

void HookThread::Stop() {
    if (!thread_)
        return;
    Call([this] {
        stopping_ = true;
        return true;
    });
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
}
