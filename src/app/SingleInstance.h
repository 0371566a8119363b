#pragma once

// One running instance per user session, through the named mutex. True for the first instance, which keeps the
// mutex for the life of the process. A later start posts ShowTrayMenuMessage to the running instance's main window
// (found by class and caption, posted even when it is not found) and gets false.
[[nodiscard]] bool ClaimSingleInstance();

// Gives the mutex up so that a replacement process started right now counts as the first instance.
void ReleaseSingleInstance();
