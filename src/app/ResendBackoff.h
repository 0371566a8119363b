#pragma once
// How long the outbox waits after a resend that got no reply: a minute, doubling with each further one up to an hour,
// and from the start again once the service took a picture. Portable.

class ResendBackoff {
public:
    static constexpr unsigned kFirstMs = 60u * 1000;
    static constexpr unsigned kLongestMs = 60u * 60 * 1000;

    // The wait before the next try, after a failure; each call doubles the next.
    unsigned NextWaitMs();
    void Reset() { nextMs_ = kFirstMs; }

private:
    unsigned nextMs_ = kFirstMs;
};
