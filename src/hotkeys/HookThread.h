#pragma once
#include <windows.h>

#include <functional>

#include "platform/Unique.h"

// A thread of its own for the low-level keyboard hook and its handler window. The system calls such a hook by
// sending to the thread that installed it and silently removes it when that thread does not answer in time, so this
// thread does nothing else: it waits for messages (the hook calls among them), runs the tasks other threads hand it
// between two messages, and a periodic check. It runs above normal priority, so that a busy desktop does not keep it
// from answering a hook call in time. Its windows answer messages from the end of setUp on, whatever setUp did.
class HookThread {
public:
    HookThread() = default;
    ~HookThread();
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;

    // Starts the thread and runs setUp on it; false when the thread could not start or setUp was false, and then
    // no thread remains. tearDown runs on the thread when it ends; tick every periodMs while it runs.
    [[nodiscard]] bool Start(std::function<bool()> setUp, std::function<void()> tearDown, std::function<void()> tick,
                             DWORD periodMs);
    // Runs task on the hook thread between two messages and returns its result; false when no thread runs.
    bool Call(const std::function<bool()>& task);
    // Ends the thread after its tearDown; nothing when none runs.
    void Stop();
    bool Running() const { return thread_.get() != nullptr; }

private:
    static DWORD WINAPI Run(void* self);
    void Loop();

    UniqueHandle thread_;
    DWORD threadId_ = 0;
    std::function<bool()> setUp_;
    std::function<void()> tearDown_;
    std::function<void()> tick_;
    DWORD periodMs_ = INFINITE;
    bool setUpResult_ = false;
    UniqueHandle ready_;
    bool stopping_ = false; // written and read on the hook thread only
};
