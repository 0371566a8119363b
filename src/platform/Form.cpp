#include "platform/Form.h"

#include <algorithm>

Form::Form(COLORREF background) : background_(CreateSolidBrush(background)), backgroundColour_(background) {}

bool Form::CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, HWND parent,
                      ClassOptions options) {
    if (!options.background)
        options.background = background_.get();
    return Create(className, caption, style, exStyle, parent, options);
}

HWND Form::MakeControl(const wchar_t* className, const std::wstring& text, DWORD style, int id, DWORD exStyle) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, Handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

UINT Form::WindowDpi() const {
    const UINT dpi = Handle() ? GetDpiForWindow(Handle()) : 0;
    return dpi ? dpi : 96;
}

HFONT Form::UiFontAt(UINT dpi) {
    if (!font_ || dpi != fontDpi_) {
        font_.reset(look::UiFont(11, dpi)); // Tahoma 8 pt
        fontDpi_ = dpi;
    }
    return font_.get();
}

void Form::OnDpiChanged(UINT, const RECT&) {}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, look::kText);
        SetBkColor(dc, backgroundColour_);
        return reinterpret_cast<LRESULT>(background_.get());
    }
    case WM_SETCURSOR: {
        const HWND over = reinterpret_cast<HWND>(wParam);
        if (std::find(handControls_.begin(), handControls_.end(), over) != handControls_.end() &&
            IsWindowEnabled(over)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return Window::HandleMessage(message, wParam, lParam);
    }
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
