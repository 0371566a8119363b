#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/Unique.h"
#include "platform/Window.h"

// An underlined text link: one colour normally, another while the pointer is over it, a hand cursor, a click
// callback. Text is right-aligned in its bounds.
class LinkLabel : public Window {
public:
    LinkLabel(HWND parent, std::wstring text, COLORREF normal, COLORREF hover, std::function<void()> onClick);
    ~LinkLabel() override;
    void SetFont(HFONT font);
    const std::wstring& Text() const { return text_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    std::wstring text_;
    COLORREF normal_;
    COLORREF hover_;
    std::function<void()> onClick_;
    HFONT font_ = nullptr;
    bool hot_ = false;
};
