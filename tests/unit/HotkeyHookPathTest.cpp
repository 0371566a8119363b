// The hook path after the record (live snapshot and match) allocates nothing: the whole desktop's keyboard waits on
// it. Its own binary, since it replaces the global allocation functions to count them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>

#include "hotkeys/HotKeySet.h"
#include "hotkeys/KeyPressTracker.h"

namespace {
bool counting = false;
long allocations = 0;

void* Allocate(std::size_t size) {
    if (counting)
        ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// The keys held for each event, and the event's key: the three hotkeys and presses that match none.
struct ScriptedKeys : KeyStateSource {
    std::set<unsigned> held;
    bool IsDown(unsigned vk) const override { return held.count(vk) != 0; }
};
struct Event {
    std::set<unsigned> held;
    unsigned key;
};
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

TEST(HotkeyHookPath, SnapshotAndMatchAllocateNothing) {
    HotKeySet set;
    set.Load(MakeScreenShot, L"LCtrl+LShift+F5+S");
    set.Load(MakeActiveWindowScreenShot, L"");
    set.Load(CancelScreenShot, L"Esc");
    const Event events[] = {
        {{vk::LControl, vk::LShift, vk::F1 + 4}, 'S'},
        {{vk::RControl}, vk::Snapshot},
        {{}, vk::Escape},
        {{vk::LControl}, vk::Snapshot},
        {{}, 'A'},
        {{}, 0xB3},
    };
    ScriptedKeys keys;
    KeyPressTracker tracker;
    int matched = 0;
    int withheld = 0;
    std::uint32_t now = 0;

    // The sets of held keys are made before counting; only the path itself is counted.
    for (int round = 0; round < 100; ++round) {
        for (const Event& event : events) {
            keys.held = event.held;
            counting = true;
            const KBDHK snapshot(keys, event.key);
            matched += set.Match(snapshot) != kNoHotKeyAction;
            // The whole decision, press and release, as the hook thread makes it.
            for (std::uint32_t message : {0x0100u, 0x0101u})
                withheld += tracker.OnEvent(0, message, event.key, snapshot, set, true, false, now += 10).withhold;
            counting = false;
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(matched, 300);
    EXPECT_EQ(withheld, 600);

    // The counter does see allocations: a text of the snapshot makes one.
    counting = true;
    const std::wstring text = KBDHK(keys, 'A').ToText(true) + L"-a-longer-text-than-any-small-string-buffer";
    counting = false;
    EXPECT_GT(allocations, 0);
    EXPECT_GT(text.size(), 40u);
}
