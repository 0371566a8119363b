// The one machine-readable line every benchmark prints per figure, besides its own human output; tools/bench.sh
// collects them into one table. The format is in tests/bench/README.md:
//   BENCH <tab> figure <tab> value unit <tab> baseline <tab> baseline value unit <tab> ratio <tab> goal
// with "-" in the fields a figure has no use for. Texts must hold no tab and no line break.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

// Enough digits to compare runs, no exponent: 0.0123, 1.23, 12.3, 123.4, 12345; whole numbers as they are.
inline std::string Number(double value) {
    char text[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1000 || (magnitude < 1e9 && value == std::floor(value)))
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (magnitude >= 100)
        std::snprintf(text, sizeof text, "%.1f", value);
    else if (magnitude >= 1)
        std::snprintf(text, sizeof text, "%.2f", value);
    else
        std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// A figure measured against a baseline of the same unit in the same run; the ratio is value / baseline.
inline void Line(const std::string& figure, double value, const std::string& unit, const std::string& baseline,
                 double baselineValue, const std::string& goal = "-") {
    const std::string ratio = baselineValue > 0 ? Number(value / baselineValue) : std::string("-");
    std::printf("BENCH\t%s\t%s %s\t%s\t%s %s\t%s\t%s\n", figure.c_str(), Number(value).c_str(), unit.c_str(),
                baseline.c_str(), Number(baselineValue).c_str(), unit.c_str(), ratio.c_str(), goal.c_str());
    std::fflush(stdout);
}

// A figure without a baseline; its goal, if any, is on the value itself.
inline void Line(const std::string& figure, double value, const std::string& unit, const std::string& goal = "-") {
    std::printf("BENCH\t%s\t%s %s\t-\t-\t-\t%s\n", figure.c_str(), Number(value).c_str(), unit.c_str(), goal.c_str());
    std::fflush(stdout);
}

} // namespace bench
