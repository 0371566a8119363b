#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Look.h"
#include "platform/Unique.h"
#include "platform/Window.h"

// Between Window and the program's forms: the background brush (the window's and its static controls'), the UI
// font at the window's DPI, the layout again when the DPI changes, a hand over the controls a click acts on,
// IsShowing, and one maker of child controls.
class Form : public Window {
public:
    bool IsShowing() const { return Handle() && IsWindowVisible(Handle()); }

    // The width of a one-line text in the font.
    static int TextWidth(HFONT font, const std::wstring& text);
    // The size a text takes in the font when it wraps at `width`.
    static SIZE TextBlock(HFONT font, const std::wstring& text, int width);
    // A push button's padding around its text at this DPI.
    static int PushButtonMargins(UINT dpi) { return look::Scale(24, dpi); }
    // What a control needs besides its text at this DPI: a push button's padding, a check box's box and gap.
    static int CaptionMargins(HWND control, UINT dpi);
    // Focus rectangles and access keys shown on the window and its children, also before any key was pressed.
    static void ShowKeyboardCues(HWND window);

protected:
    explicit Form(COLORREF background = look::kBackground);

    // Create with the form's brush as the class background unless the options name another.
    [[nodiscard]] bool CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle,
                                  HWND parent, ClassOptions options = ClassOptions{});
    // A child control (WS_CHILD is added) with the command id given.
    HWND MakeControl(const wchar_t* className, const std::wstring& text, DWORD style, int id = 0, DWORD exStyle = 0);
    // While enabled, these controls show the hand cursor.
    void SetHandCursorControls(std::initializer_list<HWND> controls) { handControls_.assign(controls); }
    HBRUSH BackgroundBrush() const { return background_.get(); }
    // The window's DPI, 96 before there is a window.
    UINT WindowDpi() const;
    // The 8-point UI font at this DPI, made again only when the DPI changes; the form keeps it.
    HFONT UiFontAt(UINT dpi);
    // The control's layout width at 96 DPI, scaled, or what the widest of its texts (its window text when none are
    // given) in the form's font at that DPI needs with its margins.
    int FitWidth(HWND control, int layoutWidth96, UINT dpi, std::initializer_list<std::wstring> texts = {});
    // The window moved to a monitor of another DPI; `suggested` is where the system proposes to put it.
    virtual void OnDpiChanged(UINT dpi, const RECT& suggested);

    // Static controls on the form's background in the text colour, the hand cursor, WM_DPICHANGED; the rest goes
    // to Window.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UniqueGdi<HBRUSH> background_;
    COLORREF backgroundColour_;
    UniqueGdi<HFONT> font_;
    UINT fontDpi_ = 0;
    std::vector<HWND> handControls_;
};
