#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "base/DateTime.h"

namespace {
std::string Text(const CalendarTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%u-%02u-%02u %02u:%02u:%02u.%03u day %u", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond, t.dayOfWeek);
    return text;
}
} // namespace

TEST(DateTime, DaysSince1899AndBackAgreeOnKnownDates) {
    struct Case {
        double days;
        CalendarTime time; // year, month, dayOfWeek, day, hour, minute, second, millisecond
    };
    const Case cases[] = {
        {0.0, {1899, 12, 6, 30, 0, 0, 0, 0}},
        {1.25, {1899, 12, 0, 31, 6, 0, 0, 0}},
        {-1.5, {1899, 12, 4, 28, 12, 0, 0, 0}},
        {60.0, {1900, 2, 3, 28, 0, 0, 0, 0}}, // 1900 is no leap year
        {41600.5, {2013, 11, 5, 22, 12, 0, 0, 0}},
        {36585.0, {2000, 2, 2, 29, 0, 0, 0, 0}}, // 2000 is one
        {-109205.0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {46015.0 + (((22 * 60 + 1) * 60 + 24) * 1000 + 123) / 86400000.0, {2025, 12, 3, 24, 22, 1, 24, 123}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(CalendarTimeOfDays(c.days)), Text(c.time)) << c.days;
        EXPECT_DOUBLE_EQ(DaysSince1899(c.time), c.days) << Text(c.time);
    }
}

TEST(DateTime, TimesOutsideWhatASystemTimeHoldsGiveZero) {
    EXPECT_EQ(DaysSince1899({1600, 12, 0, 31, 0, 0, 0, 0}), 0.0);
    EXPECT_EQ(DaysSince1899({2023, 2, 0, 29, 0, 0, 0, 0}), 0.0);
    EXPECT_EQ(DaysSince1899({2024, 13, 0, 1, 0, 0, 0, 0}), 0.0);
    EXPECT_EQ(DaysSince1899({2024, 1, 0, 1, 24, 0, 0, 0}), 0.0);
    const CalendarTime zero;
    EXPECT_EQ(Text(CalendarTimeOfDays(-109206.0)), Text(zero));
    EXPECT_EQ(Text(CalendarTimeOfDays(1e12)), Text(zero));
    EXPECT_EQ(Text(CalendarTimeOfDays(std::numeric_limits<double>::quiet_NaN())), Text(zero));
}
