#pragma once
#include <cstdint>

#include "hotkeys/HookControl.h"

// The main window's one-second timer: counts idle ticks and says when the hook is due for re-installation.
class Watchdog {
public:
    // One tick. A tick that finds a capture started within the last second restarts the count. True when the hook
    // is due: with the count reset to 1 (not 0) that is tick 30 after start and every 29 ticks after it.
    bool Tick(bool captureReady);

    std::uint32_t tickCounter = 0;
    std::uint32_t healthCheckPeriod = 30;
};
