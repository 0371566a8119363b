// A page that scrolls a known picture under a fixed header and above a fixed footer (ScrollPagePicture.h), for the
// scrolling capture's tests. Arguments: wheel|lines|none left top width header view footer content pixelsPerUnit.
// "wheel" scrolls by the mouse wheel and ignores WM_VSCROLL; "lines" has a vertical scroll bar and scrolls by its
// line-downs only, ignoring the wheel; "none" scrolls by neither. Its window's caption tells the offset.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScrollPagePicture.h"

using namespace scroll_page;

namespace {
Layout page;
int offset = 0;

int MostOffset() {
    return std::max(0, page.content - page.view);
}

void ScrollTo(HWND window, int to) {
    to = std::clamp(to, 0, MostOffset());
    if (to == offset)
        return;
    offset = to;
    if (page.input == Input::Lines) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = offset;
        SetScrollInfo(window, SB_VERT, &info, TRUE);
    }
    SetWindowTextW(window, std::to_wstring(offset).c_str());
    InvalidateRect(window, nullptr, FALSE);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const int height = page.Height();
    std::vector<DWORD> pixels(static_cast<size_t>(page.width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const COLORREF c = y < page.header               ? HeaderAt(x, y)
                               : y < page.header + page.view ? ContentAt(x, offset + y - page.header)
                                                             : FooterAt(x, y - page.header - page.view);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)] =
                (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = page.width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(page.width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(window, &paint);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEWHEEL:
        if (page.input == Input::Wheel)
            ScrollTo(window, offset - GET_WHEEL_DELTA_WPARAM(wParam) * page.pixelsPerUnit / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL:
        if (page.input == Input::Lines && LOWORD(wParam) == SB_LINEDOWN)
            ScrollTo(window, offset + page.pixelsPerUnit);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool ReadArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 10) {
        LocalFree(arguments);
        return false;
    }
    const std::wstring input = arguments[1];
    page.input = input == L"wheel" ? Input::Wheel : input == L"lines" ? Input::Lines : Input::None;
    int* numbers[] = {&page.left, &page.top,    &page.width,   &page.header,
                      &page.view, &page.footer, &page.content, &page.pixelsPerUnit};
    for (int i = 0; i < 8; ++i)
        *numbers[i] = _wtoi(arguments[i + 2]);
    LocalFree(arguments);
    return true;
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if (!ReadArguments())
        return 2;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    const DWORD style = WS_POPUP | (page.input == Input::Lines ? WS_VSCROLL : 0);
    RECT frame{0, 0, page.width, page.Height()};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    if (style & WS_VSCROLL)
        frame.right += GetSystemMetrics(SM_CXVSCROLL); // the bar lies beside the client area
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"0", style, page.left, page.top,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 3;
    if (page.input == Input::Lines) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = page.content - 1;
        info.nPage = static_cast<UINT>(page.view);
        SetScrollInfo(window, SB_VERT, &info, FALSE);
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
