// What the hook makes of each keyboard event: the action, the editor's capture, and whether the rest of the hook
// chain sees it; auto-repeat is no press. One script of events per case, against the default hotkeys.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hotkeys/HookAliveCheck.h"
#include "hotkeys/HookRestartPolicy.h"
#include "hotkeys/KeyPressTracker.h"

namespace {
constexpr std::uint32_t kDown = 0x0100, kUp = 0x0101, kSysDown = 0x0104, kSysUp = 0x0105;

struct HeldKeys : KeyStateSource {
    std::set<unsigned> down;
    bool IsDown(unsigned code) const override { return down.count(code) != 0; }
};

struct Step {
    std::uint32_t message;
    unsigned key;
    std::set<unsigned> held; // the other keys down meanwhile
    std::uint32_t atMs;
    bool overlay;
    bool capturing;
    int action; // expected
    bool capture;
    bool withhold;
};

struct Script {
    const char* what;
    std::vector<Step> steps;
};

constexpr int kNone = kNoHotKeyAction;
} // namespace

TEST(KeyPressTracker, DecidesEachEventOfAScript) {
    const Script scripts[] = {
        {"PrintScreen: action, press and release withheld",
         {{kDown, vk::Snapshot, {}, 0, false, false, MakeScreenShot, false, true},
          {kUp, vk::Snapshot, {}, 50, false, false, kNone, false, true}}},
        {"held PrintScreen: the repeats are no press and stay withheld",
         {{kDown, vk::Snapshot, {}, 0, false, false, MakeScreenShot, false, true},
          {kDown, vk::Snapshot, {}, 500, true, false, kNone, false, true},
          {kDown, vk::Snapshot, {}, 533, true, false, kNone, false, true},
          {kUp, vk::Snapshot, {}, 600, true, false, kNone, false, true},
          {kDown, vk::Snapshot, {}, 700, true, false, MakeScreenShot, false, true}}},
        {"a release never seen: a press long after counts again",
         {{kDown, vk::Snapshot, {}, 0, false, false, MakeScreenShot, false, true},
          {kDown, vk::Snapshot, {}, KeyPressTracker::kRepeatWindowMs + 1, false, false, MakeScreenShot, false, true}}},
        {"RCtrl+PrintScreen: the modifier goes on, the key is withheld",
         {{kDown, vk::RControl, {}, 0, false, false, kNone, false, false},
          {kDown, vk::Snapshot, {vk::RControl}, 10, false, false, MakeActiveWindowScreenShot, false, true},
          {kDown, vk::Snapshot, {vk::RControl}, 500, false, false, kNone, false, true},
          {kUp, vk::Snapshot, {vk::RControl}, 520, false, false, kNone, false, true},
          {kUp, vk::RControl, {}, 530, false, false, kNone, false, false}}},
        {"Esc with the overlay hidden: the action, and the key goes on",
         {{kDown, vk::Escape, {}, 0, false, false, CancelScreenShot, false, false},
          {kUp, vk::Escape, {}, 50, false, false, kNone, false, false}}},
        {"Esc while the overlay shows: withheld, its release too after the overlay closed",
         {{kDown, vk::Escape, {}, 0, true, false, CancelScreenShot, false, true},
          {kUp, vk::Escape, {}, 50, false, false, kNone, false, true}}},
        {"keys of no hotkey go on, system keys too",
         {{kDown, 'A', {}, 0, true, false, kNone, false, false},
          {kUp, 'A', {}, 10, true, false, kNone, false, false},
          {kSysDown, vk::F1 + 3, {vk::LMenu}, 20, false, false, kNone, false, false},
          {kSysUp, vk::F1 + 3, {vk::LMenu}, 30, false, false, kNone, false, false}}},
        {"while the editor captures: every fresh press is captured, ours are withheld",
         {{kDown, vk::F1 + 8, {}, 0, false, true, kNone, true, false},
          {kUp, vk::F1 + 8, {}, 10, false, true, kNone, false, false},
          {kDown, vk::Snapshot, {}, 20, false, true, kNone, true, true},
          {kDown, vk::Snapshot, {}, 400, false, true, kNone, false, true},
          {kUp, vk::Snapshot, {}, 420, false, true, kNone, false, true},
          {kDown, vk::Escape, {}, 430, false, true, kNone, true, true}}},
    };
    HotKeySet hotKeys;
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, L"");
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        KeyPressTracker tracker;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = script.steps[i];
            HeldKeys held;
            held.down = step.held;
            const KeyEventVerdict verdict = tracker.OnEvent(0, step.message, step.key, KBDHK(held, step.key), hotKeys,
                                                            step.overlay, step.capturing, step.atMs);
            EXPECT_EQ(verdict.action, step.action);
            EXPECT_EQ(verdict.capture, step.capture);
            EXPECT_EQ(verdict.withhold, step.withhold);
        }
    }
}

TEST(KeyPressTracker, EventsWithAHookCodeOtherThanActionAreLeftAlone) {
    HotKeySet hotKeys;
    hotKeys.Load(MakeScreenShot, L"");
    KeyPressTracker tracker;
    HeldKeys none;
    const KeyEventVerdict verdict =
        tracker.OnEvent(3, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 0);
    EXPECT_EQ(verdict.action, kNone);
    EXPECT_FALSE(verdict.withhold);
    // ...and leave no key marked down: the real press after it counts.
    EXPECT_EQ(tracker.OnEvent(0, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 10).action,
              MakeScreenShot);
}

TEST(KeyPressTracker, APressPassedOnAfterAllHasItsRepeatsAndReleasePassedOnToo) {
    HotKeySet hotKeys;
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, L"");
    HeldKeys none;
    const KBDHK live(none, vk::Snapshot);
    KeyPressTracker tracker;
    ASSERT_TRUE(tracker.OnEvent(0, kDown, vk::Snapshot, live, hotKeys, false, false, 0).withhold);
    tracker.PassOn(vk::Snapshot);
    EXPECT_FALSE(tracker.OnEvent(0, kDown, vk::Snapshot, live, hotKeys, false, false, 500).withhold);
    EXPECT_FALSE(tracker.OnEvent(0, kUp, vk::Snapshot, live, hotKeys, false, false, 600).withhold);
    // The next press is decided anew.
    EXPECT_TRUE(tracker.OnEvent(0, kDown, vk::Snapshot, live, hotKeys, false, false, 700).withhold);
}

TEST(KeyPressTracker, AReleaseLostOrWithheldNeverDisablesAHotKey) {
    struct Case {
        const char* what;
        bool escReleaseSeen;       // the hook saw Esc's release (and withheld it: the overlay showed)
        std::set<unsigned> system; // what the system reports held when PrintScreen comes
        int action;
    } cases[] = {
        {"the release was withheld, the system still holds Esc", true, {vk::Escape}, MakeScreenShot},
        {"the release was withheld, the system agrees it is up", true, {}, MakeScreenShot},
        {"the release never reached the hook, the system says up", false, {}, MakeScreenShot},
        {"Esc really held: Esc+PrintScreen is no hotkey", false, {vk::Escape}, kNoHotKeyAction},
    };
    HotKeySet hotKeys;
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, L"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyPressTracker tracker;
        HeldKeys none;
        EXPECT_TRUE(
            tracker.OnEvent(0, kDown, vk::Escape, KBDHK(none, vk::Escape), hotKeys, true, false, 0, &none).withhold);
        if (c.escReleaseSeen) {
            EXPECT_TRUE(tracker.OnEvent(0, kUp, vk::Escape, KBDHK(none, vk::Escape), hotKeys, false, false, 50, &none)
                            .withhold);
        }
        HeldKeys system;
        system.down = c.system;
        const KeyEventVerdict press =
            tracker.OnEvent(0, kDown, vk::Snapshot, KBDHK(system, vk::Snapshot), hotKeys, false, false, 100, &system);
        EXPECT_EQ(press.action, c.action);
    }
}

TEST(KeyPressTracker, AKeyTheSystemReportsUpIsPressedAnewNotRepeated) {
    HotKeySet hotKeys;
    for (int action = 0; action < kHotKeyActionCount; ++action)
        hotKeys.Load(action, L"");
    KeyPressTracker tracker;
    HeldKeys none;
    ASSERT_EQ(
        tracker.OnEvent(0, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 0, &none).action,
        MakeScreenShot);
    // Its release went elsewhere; another key's press shows the system has it up.
    tracker.OnEvent(0, kDown, 'A', KBDHK(none, 'A'), hotKeys, false, false, 100, &none);
    EXPECT_EQ(
        tracker.OnEvent(0, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 200, &none).action,
        MakeScreenShot);
    // Without the system's word the same press is a repeat.
    KeyPressTracker blind;
    blind.OnEvent(0, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 0);
    blind.OnEvent(0, kDown, 'A', KBDHK(none, 'A'), hotKeys, false, false, 100);
    EXPECT_EQ(blind.OnEvent(0, kDown, vk::Snapshot, KBDHK(none, vk::Snapshot), hotKeys, false, false, 200).action,
              kNoHotKeyAction);
}

TEST(HookAliveCheck, DroppedOnlyWhenKeyboardInputCameWellAfterAnythingTheHookSaw) {
    struct Case {
        const char* what;
        std::uint32_t lastKeyboardInput, lastHookEvent, hookedAt;
        bool dropped;
    } cases[] = {
        {"the hook saw the last key", 10'000, 10'000, 1'000, false},
        {"the hook saw it a moment later", 10'000, 10'020, 1'000, false},
        {"a key within the slack after the last event", 10'400, 10'000, 1'000, false},
        {"a key well after the last event", 12'000, 10'000, 1'000, true},
        {"no event since the hook was installed, a key after it", 5'000, 0, 1'000, true},
        {"an older event counts from the installation", 1'200, 500, 1'000, false},
        {"across the tick counter's wrap", 0x00000400u, 0xFFFFFF00u, 0xFFFF0000u, true},
        {"across the wrap, seen", 0x00000010u, 0x00000020u, 0xFFFF0000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HookSeemsDropped(c.lastKeyboardInput, c.lastHookEvent, c.hookedAt), c.dropped);
    }
}

TEST(HookRestartPolicy, AThirdRestartWithinTenMinutesIsTheLastAndOldOnesAreForgotten) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> earlier;
        bool restart;
        std::vector<std::uint64_t> stored;
    } cases[] = {
        {"first", {}, true, {10'000}},
        {"second", {9'500}, true, {9'500, 10'000}},
        {"third", {9'500, 9'800}, true, {9'500, 9'800, 10'000}},
        {"a fourth within the window stays", {9'500, 9'800, 9'900}, false, {9'500, 9'800, 9'900}},
        {"older than ten minutes are dropped", {9'399, 9'400, 9'990}, true, {9'990, 10'000}},
        {"a clock set back counts as now", {20'000, 30'000, 40'000}, false, {10'000, 10'000, 10'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HookRestartDecision decision = DecideHookRestart(c.earlier, 10'000);
        EXPECT_EQ(decision.restart, c.restart);
        EXPECT_EQ(decision.times, c.stored);
    }
}

TEST(HookRestartPolicy, StoredTimesReadBackAndAnythingElseIsLeftOut) {
    EXPECT_EQ(FormatRestartTimes({1, 1735000000, 42}), L"1 1735000000 42");
    EXPECT_EQ(ParseRestartTimes(L"1 1735000000 42"), (std::vector<std::uint64_t>{1, 1735000000, 42}));
    EXPECT_EQ(ParseRestartTimes(L""), std::vector<std::uint64_t>{});
    EXPECT_EQ(ParseRestartTimes(L"  7 x 8y -3 99999999999999999999 9 "), (std::vector<std::uint64_t>{7, 9}));
}
