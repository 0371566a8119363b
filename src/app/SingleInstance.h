#pragma once

// One running instance per user session, through the named mutex. True for the first instance, which keeps the
// mutex for the life of the process. A later start posts ShowTrayMenuMessage to the running instance's main window
// (found by class and caption, posted even when it is not found) and gets false.
[[nodiscard]] bool ClaimSingleInstance();

// Starts a replacement of this process that waits until this one has ended (it then takes the mutex as the first
// instance): the two never run side by side, sending the same outbox. False when it could not be started.
[[nodiscard]] bool StartSuccessor();
// In a replacement: waits (at most a minute) for the process that started it to end. Returns at once for any other
// start.
void WaitForPredecessor();
