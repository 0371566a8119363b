// The known picture of the scrolling test page (scroll-page.exe) and of what its stitched capture must be: a fixed
// header, the content that scrolls under it and a fixed footer, each pixel a function of its place. Shared by the
// page and the tests that check the stored picture.
#pragma once

#include <windows.h>

#include <string>

namespace scroll_page {
// How the page scrolls: by the wheel only, by WM_VSCROLL line-downs only (it has a scroll bar), or not at all.
enum class Input { Wheel, Lines, None };

struct Layout {
    Input input = Input::Wheel;
    int left = 0, top = 0;
    int width = 240;
    int header = 40, view = 300, footer = 30;
    int content = 1500;
    int pixelsPerUnit = 40; // per wheel notch, or per line
    int Height() const { return header + view + footer; }
    // The content's rows, then the header's and the footer's on top and below: what the stitched capture holds.
    int WholeHeight() const { return header + content + footer; }
};

// Rows tell their place in red and green; every 100 rows a band of 30 blank rows repeats, as the white space
// between paragraphs does.
inline COLORREF ContentAt(int x, int y) {
    if (y % 100 < 30)
        return RGB(255, 255, 255);
    return RGB(y & 0xFF, (y >> 8) & 0xFF, (x * 3) & 0xFF);
}
inline COLORREF HeaderAt(int x, int y) {
    return RGB(200, (y * 4) & 0xFF, x & 0xFF);
}
inline COLORREF FooterAt(int x, int y) {
    return RGB(30, (60 + y * 5) & 0xFF, 255 - (x & 0xFF));
}

// A pixel of the page's whole picture: header, all the content, footer.
inline COLORREF WholeAt(const Layout& page, int x, int y) {
    if (y < page.header)
        return HeaderAt(x, y);
    if (y < page.header + page.content)
        return ContentAt(x, y - page.header);
    return FooterAt(x, y - page.header - page.content);
}

inline std::wstring InputName(Input input) {
    return input == Input::Wheel ? L"wheel" : input == Input::Lines ? L"lines" : L"none";
}
constexpr wchar_t kClassName[] = L"GlimmetScrollTestPage";
} // namespace scroll_page
