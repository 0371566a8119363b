#include "hotkeys/HookRestartPolicy.h"

HookRestartDecision DecideHookRestart(const std::vector<std::uint64_t>& earlier, std::uint64_t now) {
    HookRestartDecision decision;
    for (std::uint64_t time : earlier) {
        const std::uint64_t at = time > now ? now : time;
        if (now - at < kHookRestartWindowSeconds)
            decision.times.push_back(at);
    }
    decision.restart = decision.times.size() < kHookRestartsAllowed;
    if (decision.restart)
        decision.times.push_back(now);
    return decision;
}

std::wstring FormatRestartTimes(const std::vector<std::uint64_t>& times) {
    std::wstring text;
    for (std::uint64_t time : times) {
        if (!text.empty())
            text += L' ';
        text += std::to_wstring(time);
    }
    return text;
}

std::vector<std::uint64_t> ParseRestartTimes(const std::wstring& text) {
    std::vector<std::uint64_t> times;
    std::uint64_t value = 0;
    int digits = 0;
    bool bad = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const wchar_t c = i < text.size() ? text[i] : L' ';
        if (c >= L'0' && c <= L'9') {
            bad = bad || digits >= 19;
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
            ++digits;
        } else if (c == L' ') {
            if (digits > 0 && !bad)
                times.push_back(value);
            value = 0;
            digits = 0;
            bad = false;
        } else {
            bad = true;
        }
    }
    return times;
}
