#pragma once
// When the program may restart itself because its keyboard hook could not be installed again. A restart that does
// not help must not become a loop: after 3 restarts within 10 minutes the program stays, without hotkeys. Portable.
#include <cstdint>
#include <string>
#include <vector>

struct HookRestartDecision {
    bool restart = false;
    std::vector<std::uint64_t> times; // what to store: the restarts still within the window, this one included
};

constexpr std::size_t kHookRestartsAllowed = 3;
constexpr std::uint64_t kHookRestartWindowSeconds = 10 * 60;

// earlier: the stored times (seconds) of earlier restarts; now: this moment. Times in the future (a clock set back)
// count as now.
HookRestartDecision DecideHookRestart(const std::vector<std::uint64_t>& earlier, std::uint64_t now);

// The stored form: decimal numbers separated by blanks; anything unreadable is left out.
std::wstring FormatRestartTimes(const std::vector<std::uint64_t>& times);
std::vector<std::uint64_t> ParseRestartTimes(const std::wstring& text);
