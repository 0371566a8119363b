#pragma once
#include <string>

// The parts of a local time that name a saved picture.
struct LocalTimeParts {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// year-month-day_hour-minute-second.millisecond, every number without leading zeros: 2013-5-7_9-3-12.45
std::wstring FormatTimeStamp(const LocalTimeParts& time);

// ".jpg", ".png" or ".bmp" for formats 0, 1, 2; empty for anything else.
std::wstring ExtensionOfFormat(int format);
