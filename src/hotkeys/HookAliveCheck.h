#pragma once
// Whether the keyboard hook has been taken away: the system removes a low-level hook that was too slow to answer,
// and says nothing. Portable; the hook thread asks it every couple of seconds.
#include <cstdint>

// The system's last input (GetLastInputInfo) came more than a moment after anything the hook saw since it was
// installed, so the hook missed it. Input is keyboard or mouse alike: while the pointer moved, the input may have been
// the mouse's, and nothing follows. Times are GetTickCount values; they wrap.
bool HookSeemsDropped(std::uint32_t lastInputMs, std::uint32_t lastHookEventMs, std::uint32_t hookedAtMs,
                      bool pointerMoved);
