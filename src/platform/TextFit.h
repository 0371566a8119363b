#pragma once
#include <windows.h>

#include <string>

// The text as it fits `width` pixels on one line in the font selected into `dc`: whole, or cut after the last
// letter that fits with "…" after it (never in the middle of a letter, as a clip would).
std::wstring FitWithEllipsis(HDC dc, const std::wstring& text, int width);
