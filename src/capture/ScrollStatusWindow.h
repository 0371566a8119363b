#pragma once
#include <windows.h>

#include "platform/Unique.h"
#include "platform/Window.h"

// The scrolling capture's small topmost window: the picture's height so far and "Esc — остановить". It sits beside
// the selection, never over it, so that no grab holds it, and never takes the focus from the window being scrolled.
class ScrollStatusWindow : public Window {
public:
    ScrollStatusWindow();
    ~ScrollStatusWindow() override;

    // Beside `selection` (screen coordinates) on its monitor; false, and nothing shows, where no side has room.
    bool ShowBeside(const RECT& selection);
    void ShowHeight(int height);
    void Hide();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();

    int height_ = 0;
    UINT dpi_ = 96;
    UniqueGdi<HFONT> font_;
};
