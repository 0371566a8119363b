// What each destination and each stored delay make of the tray menu, as the menu's rules state them. One table for
// the portable model's tests and for the tests of the real menu. Portable.
#pragma once

// The format a destination forces on the format items.
enum class ForcedFormat { None, Jpeg, Bmp };

struct DestinationCase {
    int destination;
    ForcedFormat forced;
    bool openFile, saveFolder; // the dependent items shown
    bool jpeg, png, bmp;       // the format items enabled
};
inline constexpr DestinationCase kDestinationCases[] = {
    {0, ForcedFormat::Jpeg, false, false, true, false, false}, // upload: JPEG only
    {1, ForcedFormat::None, true, false, true, true, true},    // the desktop
    {2, ForcedFormat::None, true, true, true, true, true},     // the user's folder, which can be opened
    {3, ForcedFormat::Bmp, false, false, false, false, true},  // the clipboard: BMP only
};
inline const DestinationCase& DestinationCaseOf(int destination) {
    return kDestinationCases[destination];
}

// A stored delay and the one the menu marks: 3, 5 or 10 seconds, anything else reads as 3.
struct DelayCase {
    int stored, seconds;
};
inline constexpr DelayCase kDelayCases[] = {{3, 3}, {5, 5}, {10, 10}, {0, 3}, {4, 3}, {7, 3}, {-5, 3}, {1000000, 3}};
