#pragma once
#include <windows.h>

// Brings a window of ours to the front so that Enter and Esc reach it. Windows lets a program take the foreground
// only in some cases (it received the last input, was allowed by the foreground program...); a tray program acting on
// a hotkey often is not, and SetForegroundWindow then only flashes the taskbar. When the plain call did not make the
// window the foreground one, it is tried once more with this thread's input attached to the foreground thread's.
// True when the window is in the foreground afterwards.
bool BringToForeground(HWND window);
