#pragma once
#include "platform/Look.h"

// What the hotkey editor adds to the program's look. Sizes are at 96 DPI.
namespace hotkeylook {
constexpr COLORREF kSelectedRow = RGB(232, 244, 251); // a light tint of the accent colour
constexpr COLORREF kAccentPressed = RGB(0, 108, 170);
constexpr COLORREF kRowFrame = RGB(214, 214, 214);
constexpr int kEditorWidth = 513;
constexpr int kAccentBarWidth = 3;
} // namespace hotkeylook
