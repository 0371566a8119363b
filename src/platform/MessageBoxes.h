#pragma once
#include <windows.h>

#include <string>

// Every message box of this thread that the program may have to close goes through here: ShowMessageBox opens one,
// and a WatchedBoxes scope records the boxes that code it does not own opens while the scope lasts. CloseOpenBoxes
// answers exactly the recorded boxes that are still open, as Cancel would.

// MessageBoxW, with the box recorded while it is open.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// Records every message box this thread opens while the scope lasts. Scopes nest.
class WatchedBoxes {
public:
    WatchedBoxes();
    ~WatchedBoxes();
    WatchedBoxes(const WatchedBoxes&) = delete;
    WatchedBoxes& operator=(const WatchedBoxes&) = delete;
};

// Asks every recorded box of this thread that is still shown to close as Cancel would; each returns from its call
// once its own loop sees the answer. The number of boxes asked.
int CloseOpenBoxes();
