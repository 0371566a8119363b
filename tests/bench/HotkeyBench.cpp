// The hook path's portable part, natively: per-event cost of the live snapshot (41 key-state queries) and of
// matching it against the three hotkeys, with a scripted key-state source standing in for GetAsyncKeyState.
// Baseline: the 41 queries alone. Prints figures and ratios; fails on nothing.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchLine.h"
#include "hotkeys/HotKeySet.h"

namespace {
using Clock = std::chrono::steady_clock;

// Held keys per event, from a table, as cheap to ask as the real key state is.
struct ScriptedKeys : KeyStateSource {
    std::array<bool, 256> down{};
    bool IsDown(unsigned vk) const override { return vk < down.size() && down[vk]; }
};

struct Event {
    std::vector<unsigned> held;
    unsigned key;
};

// A typing mix: mostly plain letters, some modifier combinations, now and then a hotkey.
std::vector<Event> Script() {
    std::vector<Event> events;
    for (int i = 0; i < 1000; ++i) {
        switch (i % 10) {
        case 0:
            events.push_back({{vk::RControl}, vk::Snapshot}); // a hotkey
            break;
        case 1:
            events.push_back({{vk::LControl}, 'C'});
            break;
        case 2:
            events.push_back({{vk::LShift}, static_cast<unsigned>('A' + i % 26)});
            break;
        case 3:
            events.push_back({{}, vk::Escape}); // a hotkey
            break;
        default:
            events.push_back({{}, static_cast<unsigned>('A' + i % 26)});
            break;
        }
    }
    return events;
}

// The key states are made before timing; a round times the whole script at once.
struct ScriptedEvent {
    ScriptedKeys keys;
    unsigned key;
};

std::vector<ScriptedEvent> Prepare(const std::vector<Event>& events) {
    std::vector<ScriptedEvent> prepared(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (unsigned held : events[i].held)
            prepared[i].keys.down[held] = true;
        prepared[i].key = events[i].key;
    }
    return prepared;
}

template <class Body> double NanosecondsPerEvent(const std::vector<ScriptedEvent>& events, int rounds, Body body) {
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (const ScriptedEvent& event : events)
            body(event.keys, event.key);
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          static_cast<double>(events.size()));
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

volatile int sink = 0;

// The queries through the interface, as the snapshot makes them (not inlined into the loop).
[[gnu::noinline]] int CountDown(const KeyStateSource& keys) {
    int down = 0;
    for (const NamedKey& key : kNamedKeys)
        down += keys.IsDown(key.code);
    return down;
}
} // namespace

int main() {
    HotKeySet set;
    set.Load(MakeScreenShot, L"");
    set.Load(MakeActiveWindowScreenShot, L"");
    set.Load(CancelScreenShot, L"");
    const std::vector<ScriptedEvent> events = Prepare(Script());
    constexpr int kRounds = 200;

    const double queries =
        NanosecondsPerEvent(events, kRounds, [](const ScriptedKeys& keys, unsigned) { sink = sink + CountDown(keys); });
    const double snapshot = NanosecondsPerEvent(events, kRounds, [](const ScriptedKeys& keys, unsigned key) {
        const KBDHK live(keys, key);
        sink = sink + live.characterKey;
    });
    int matches = 0;
    const double snapshotAndMatch = NanosecondsPerEvent(events, kRounds, [&](const ScriptedKeys& keys, unsigned key) {
        const KBDHK live(keys, key);
        matches += set.Match(live) != kNoHotKeyAction;
    });

    std::printf("hotkey path, native (%zu events x %d rounds, median of rounds)\n", events.size(), kRounds);
    std::printf("  41 key-state queries alone (baseline)   %8.1f ns/event\n", queries);
    std::printf("  live snapshot                          %8.1f ns/event  (%.2fx baseline)\n", snapshot,
                snapshot / queries);
    std::printf("  live snapshot + match of 3 hotkeys     %8.1f ns/event  (%.2fx baseline)\n", snapshotAndMatch,
                snapshotAndMatch / queries);
    std::printf("  matches per event                      %8.3f (expected 0.200)\n",
                static_cast<double>(matches) / (static_cast<double>(events.size()) * kRounds));
    bench::Line("live key snapshot (native)", snapshot, "ns/event", "41 key-state queries alone", queries);
    bench::Line("live key snapshot + match of 3 hotkeys (native)", snapshotAndMatch, "ns/event",
                "41 key-state queries alone", queries);
    return 0;
}
