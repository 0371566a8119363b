#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/Unique.h"
#include "service/HttpTransport.h"

// The service requests on WinHTTP: the system's proxy settings, TLS with the system's certificates, no cookies, no
// redirects followed. Each attempt runs on a worker thread of its own while the calling (GUI) thread waits in a
// message-pumping wait, so timers, posted messages and clicks keep being handled meanwhile; a handler may even start
// another request, whose wait then nests inside this one.
class WinHttpTransport : public HttpTransport {
public:
    // Replies longer than this are not read to their end; they count as unreadable.
    static constexpr size_t kReplyLimit = 4u << 20;

    explicit WinHttpTransport(std::wstring userAgent, size_t replyLimit = kReplyLimit);
    ~WinHttpTransport() override;
    WinHttpTransport(const WinHttpTransport&) = delete;
    WinHttpTransport& operator=(const WinHttpTransport&) = delete;

    HttpAttempt Post(const HttpPost& post) override;

    // The program is ending: every waiting attempt returns at once as failed, and later ones fail without being sent.
    // A worker still inside WinHTTP finishes on its own, within its time-outs, and frees what it holds.
    void CancelAll();
    bool Cancelled() const override { return cancelled_; }
    // Attempts whose callers are waiting right now (nested waits count each).
    int Running() const { return running_; }

private:
    // False when the wait was cancelled, or WM_QUIT arrived (then cancelled too, and WM_QUIT posted again).
    bool PumpUntil(HANDLE done);

    std::wstring userAgent_;
    size_t replyLimit_;
    UniqueHandle cancelEvent_;
    std::atomic<bool> cancelled_{false}; // set by the owner, read by a pass on a thread of its own
    int running_ = 0;
};
