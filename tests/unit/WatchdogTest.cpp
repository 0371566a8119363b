#include <gtest/gtest.h>

#include <vector>

#include "app/Watchdog.h"

namespace {
std::vector<int> HealthCheckTicks(Watchdog& watchdog, int ticks, int busyTick = -1) {
    std::vector<int> checks;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (watchdog.Tick(tick != busyTick))
            checks.push_back(tick);
    }
    return checks;
}

// Fails the first `unhookFailures` unhooks and `hookFailures` hooks.
struct ScriptedHook : HookControl {
    int unhookFailures = 0, hookFailures = 0, unhookCalls = 0, hookCalls = 0;
    bool Unhook() override { return ++unhookCalls > unhookFailures; }
    bool Hook() override { return ++hookCalls > hookFailures; }
};
} // namespace

TEST(Watchdog, ChecksAtTick30ThenEvery29WhileIdle) {
    Watchdog watchdog;
    EXPECT_EQ(HealthCheckTicks(watchdog, 120), (std::vector<int>{30, 59, 88, 117}));
}

TEST(Watchdog, ABusyTickRestartsTheCount) {
    Watchdog watchdog;
    // A capture within the tick at 10 sets the counter to 1; 29 idle ticks later the check is due.
    EXPECT_EQ(HealthCheckTicks(watchdog, 70, 10), (std::vector<int>{39, 68}));
}

TEST(Watchdog, ReinstallTriesEachStepAtMostFiveTimes) {
    struct Case {
        int unhookFailures, hookFailures;
        bool result;
        int unhookCalls, hookCalls;
    } cases[] = {
        {0, 0, true, 1, 1}, {4, 0, true, 5, 1}, {5, 0, false, 5, 0}, {0, 4, true, 1, 5}, {0, 5, false, 1, 5},
    };
    for (const Case& c : cases) {
        ScriptedHook hook;
        hook.unhookFailures = c.unhookFailures;
        hook.hookFailures = c.hookFailures;
        EXPECT_EQ(ReinstallHook(hook), c.result);
        EXPECT_EQ(hook.unhookCalls, c.unhookCalls);
        EXPECT_EQ(hook.hookCalls, c.hookCalls);
    }
}
