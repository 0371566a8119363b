#pragma once
// The history's time stamps: days since 30 December 1899 with the time of day as the fraction, to the millisecond,
// the way the records store them. Portable; the Win32 side copies the parts from and into a SYSTEMTIME.

// A calendar date and time of day, as a SYSTEMTIME holds them (month 1-12, dayOfWeek 0 for Sunday).
struct CalendarTime {
    unsigned year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// 0 for a time that is no valid date and time of day in the years 1601 to 30827 (which a SYSTEMTIME covers).
double DaysSince1899(const CalendarTime& time);
// The time, rounded to the millisecond; all zero outside the years 1601 to 30827.
CalendarTime CalendarTimeOfDays(double days);
