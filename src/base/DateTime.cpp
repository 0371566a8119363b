#include "base/DateTime.h"

#include <cstdint>

namespace {
constexpr std::int64_t kMillisecondsPerDay = 86400000;
constexpr std::int64_t kDaysFrom1601To1899 = 109205; // 1 January 1601 to 30 December 1899

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1601 to the given date (proleptic Gregorian calendar).
std::int64_t DaysFrom1601(std::int64_t year, unsigned month, unsigned day) {
    const std::int64_t y = year - 1601;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (unsigned m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}
} // namespace

double DaysSince1899(const CalendarTime& time) {
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > DaysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 || time.second > 59 ||
        time.millisecond > 999)
        return 0;
    const std::int64_t days = DaysFrom1601(time.year, time.month, time.day) - kDaysFrom1601To1899;
    const std::int64_t milliseconds =
        ((static_cast<std::int64_t>(time.hour) * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
    return static_cast<double>(days) + static_cast<double>(milliseconds) / static_cast<double>(kMillisecondsPerDay);
}

CalendarTime CalendarTimeOfDays(double days) {
    CalendarTime time;
    const double milliseconds =
        (days + static_cast<double>(kDaysFrom1601To1899)) * static_cast<double>(kMillisecondsPerDay) + 0.5;
    // Up to the end of 30827, the last year a SYSTEMTIME holds.
    const double kEnd = static_cast<double>(DaysFrom1601(30828, 1, 1)) * static_cast<double>(kMillisecondsPerDay);
    if (!(milliseconds >= 0 && milliseconds < kEnd))
        return time;
    const std::int64_t total = static_cast<std::int64_t>(milliseconds);
    std::int64_t dayNumber = total / kMillisecondsPerDay;
    std::int64_t ofDay = total % kMillisecondsPerDay;
    time.dayOfWeek = static_cast<unsigned>((dayNumber + 1) % 7); // 1 January 1601 was a Monday
    std::int64_t year = 1601;
    // Whole 400-year cycles first (146097 days each), then year by year.
    year += dayNumber / 146097 * 400;
    dayNumber %= 146097;
    while (dayNumber >= (IsLeapYear(year) ? 366 : 365)) {
        dayNumber -= IsLeapYear(year) ? 366 : 365;
        ++year;
    }
    unsigned month = 1;
    while (dayNumber >= DaysInMonth(year, month)) {
        dayNumber -= DaysInMonth(year, month);
        ++month;
    }
    time.year = static_cast<unsigned>(year);
    time.month = month;
    time.day = static_cast<unsigned>(dayNumber) + 1;
    time.millisecond = static_cast<unsigned>(ofDay % 1000);
    ofDay /= 1000;
    time.second = static_cast<unsigned>(ofDay % 60);
    ofDay /= 60;
    time.minute = static_cast<unsigned>(ofDay % 60);
    time.hour = static_cast<unsigned>(ofDay / 60);
    return time;
}
