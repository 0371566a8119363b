#pragma once
#include <windows.h>

#include <functional>

// Handles this thread's messages for up to waitMs; false once the program is ending (the quit is posted again for
// the outer loop).
bool PumpMessagesFor(DWORD waitMs);

// Runs `work` on a thread of its own while this thread goes on handling its messages, and returns once `work` is
// done, also when the program began ending meanwhile (the quit is posted again). When no thread can be started,
// `work` runs here. Whatever `work` touches must stay unchanged by the messages handled meanwhile.
void RunWhilePumping(std::function<void()> work);
// The session is ending: waits, without handling messages, for the work that RunWhilePumping calls of this thread
// are waiting for (a picture being written, say), at most `waitMs` in all. True when none is left.
bool FinishWorkInHand(DWORD waitMs);
