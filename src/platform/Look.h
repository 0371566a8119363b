#pragma once
#include <windows.h>

// The program's look: flat and white, dark grey text, one accent colour (the link colour), the system's UI face
// (Segoe UI where present, Tahoma otherwise). Sizes given at 96 DPI are scaled to the DPI of the window's monitor.
namespace look {
constexpr COLORREF kText = RGB(68, 68, 68);
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kAccent = RGB(0, 133, 209);
constexpr COLORREF kAccentHover = RGB(0, 155, 244);
constexpr COLORREF kFrame = RGB(160, 160, 160);

inline int Scale(int value96, UINT dpi) {
    return MulDiv(value96, static_cast<int>(dpi ? dpi : 96), 96);
}

// "Segoe UI" when the system has it, else "Tahoma"; looked up once.
const wchar_t* UiFaceName();
// The height at 96 DPI of the face's own text size: 9 points for Segoe UI, 8 for Tahoma.
int UiTextHeight();

// The UI face of this character height at 96 DPI (11 is 8 points, 13 is 10 points), scaled.
inline HFONT UiFont(int height96, UINT dpi, bool underline = false, int weight = FW_NORMAL) {
    LOGFONTW logFont{};
    logFont.lfHeight = -Scale(height96, dpi);
    logFont.lfWeight = weight;
    logFont.lfUnderline = underline;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    wcscpy_s(logFont.lfFaceName, UiFaceName());
    return CreateFontIndirectW(&logFont);
}
} // namespace look
