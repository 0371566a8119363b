#pragma once
// Whether the keyboard hook has been taken away: the system removes a low-level hook that was too slow to answer,
// and says nothing. Portable; the hook thread asks it every couple of seconds.
#include <cstdint>

// The system's last keyboard input (its raw input, which comes whether or not a hook saw the key) came more than a
// moment after anything the hook saw since it was installed, so the hook missed it. Only keyboard input counts: the
// mouse, a pen or a touch screen says nothing about a keyboard hook. Times are GetTickCount values; they wrap.
bool HookSeemsDropped(std::uint32_t lastKeyboardInputMs, std::uint32_t lastHookEventMs, std::uint32_t hookedAtMs);
