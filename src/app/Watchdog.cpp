#include "app/Watchdog.h"

bool Watchdog::Tick(bool captureReady) {
    tickCounter = captureReady ? tickCounter + 1 : 1;
    if (healthCheckPeriod == 0 || tickCounter % healthCheckPeriod != 0)
        return false;
    tickCounter = 1;
    return true;
}
