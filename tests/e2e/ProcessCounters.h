// What another process holds, as the soak run compares it over time: GDI and USER objects, kernel handles, private
// bytes. Each figure comes from the system's own counter where it answers, and from a count of our own where it
// does not (Wine 8 implements neither GetGuiResources nor the handle and private-bytes counters for another process).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace e2e {

struct ProcessFigures {
    std::uint64_t gdiObjects = 0;
    std::uint64_t userObjects = 0;
    std::uint64_t handles = 0;
    std::uint64_t privateBytes = 0;
    std::uint64_t workingSet = 0; // shown, never bounded: it follows what the system pages in and out
    // Where each figure came from ("GetGuiResources", "GDI handle table"...).
    std::wstring gdiSource, userSource, handleSource, privateSource;
    bool complete = false; // false when a figure could not be read at all
};

// The figures of a process this test started (its handle has full access).
ProcessFigures SampleProcess(HANDLE process, DWORD pid);

// The smallest of each figure over a few samples taken a moment apart: objects a worker thread is still releasing
// do not count as held.
ProcessFigures SettledFigures(HANDLE process, DWORD pid, int samples = 5, DWORD gapMs = 200);

std::string Describe(const ProcessFigures& figures);

} // namespace e2e
