#include "platform/Form.h"

#include <algorithm>

#include "platform/FitLayout.h"

Form::Form(COLORREF background) : background_(CreateSolidBrush(background)), backgroundColour_(background) {}

bool Form::CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, HWND parent,
                      ClassOptions options) {
    if (!options.background)
        options.background = background_.get();
    if (!Create(className, caption, style, exStyle, parent, options))
        return false;
    ShowKeyboardCues(Handle());
    return true;
}

HWND Form::MakeControl(const wchar_t* className, const std::wstring& text, DWORD style, int id, DWORD exStyle) {
    HWND control =
        CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, Handle(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    ShowKeyboardCues(control);
    return control;
}

// Windows hides focus rectangles until the user first presses a key; ours show where the focus is from the start.
void Form::ShowKeyboardCues(HWND window) {
    if (window)
        SendMessageW(window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

UINT Form::WindowDpi() const {
    const UINT dpi = Handle() ? GetDpiForWindow(Handle()) : 0;
    return dpi ? dpi : 96;
}

HFONT Form::UiFontAt(UINT dpi) {
    if (!font_ || dpi != fontDpi_) {
        font_.reset(look::UiFont(look::UiTextHeight(), dpi));
        fontDpi_ = dpi;
    }
    return font_.get();
}

int Form::TextWidth(HFONT font, const std::wstring& text) {
    ScopedGetDc dc(nullptr);
    ScopedSelect select(dc.get(), font);
    SIZE extent{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

SIZE Form::TextBlock(HFONT font, const std::wstring& text, int width) {
    ScopedGetDc dc(nullptr);
    ScopedSelect select(dc.get(), font);
    RECT area{0, 0, width, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return SIZE{area.right, area.bottom};
}

int Form::CaptionMargins(HWND control, UINT dpi) {
    wchar_t className[16]{};
    GetClassNameW(control, className, 16);
    if (_wcsicmp(className, L"BUTTON") != 0)
        return 0;
    switch (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        // The box, the gap after it and room for the focus rectangle around the text.
        return GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + look::Scale(8, dpi);
    default:
        // The themed frame and the focus rectangle inside it, on both sides.
        return PushButtonMargins(dpi);
    }
}

int Form::FitWidth(HWND control, int layoutWidth96, UINT dpi, std::initializer_list<std::wstring> texts) {
    HFONT font = UiFontAt(dpi);
    int widest = 0;
    if (texts.size() == 0) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        widest = TextWidth(font, text);
    }
    for (const std::wstring& text : texts)
        widest = std::max(widest, TextWidth(font, text));
    return fit::ControlWidth(look::Scale(layoutWidth96, dpi), widest, CaptionMargins(control, dpi));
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
