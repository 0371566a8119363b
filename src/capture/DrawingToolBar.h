#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "capture/DrawingTools.h"
#include "platform/Form.h"
#include "platform/Unique.h"

// The row of drawing tools beside the confirm panel: rectangle, arrow, pen, marker, text, pixelate, the colour, and
// after it the overlay's actions (the pin, the text from the screen, the scrolling capture). A click on a tool chooses
// it or puts it down, as its key does; a click on the colour takes the next one; a click on an action does what its key
// does. It never takes the keyboard focus, which stays on the panel's "ОК". Its window text names the chosen tool; each
// button's tooltip names its tool and key, and the button under the pointer lights up. A click is sent to the overlay
// as WM_COMMAND with one of these commands.
constexpr int kChooseToolCommand = 0x100; // plus the tool's value
constexpr int kCycleColourCommand = 0x1FF;
constexpr int kPinSelectionCommand = 0x200;
constexpr int kReadTextCommand = 0x1F2;
constexpr int kScrollCaptureCommand = 0x1FE;

class DrawingToolBar : public Form {
public:
    explicit DrawingToolBar(HWND overlay);
    ~DrawingToolBar() override;

    static SIZE SizeForDpi(UINT dpi);
    // The button's tooltip: the tool's name and key; then the colour's and the actions'.
    static const std::wstring& TipOf(int cell);
    static constexpr int kCellCount = 10;
    void ShowAt(POINT topLeft, UINT dpi);
    void Hide();
    bool IsVisible() const { return IsShowing(); }
    // What it shows: the chosen tool and the colour.
    void ShowState(DrawingTool tool, Rgb colour);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void PaintIcon(HDC dc, int cell, const RECT& box, COLORREF ink, COLORREF paper);
    void PaintPinIcon(HDC dc, const RECT& box, COLORREF ink);
    void PaintReadTextIcon(HDC dc, const RECT& box, COLORREF ink);
    void PaintScrollIcon(HDC dc, const RECT& box, COLORREF ink);
    int CellAt(int x, int y) const;
    void OnMouseMove(int x, int y);
    void HoverCell(int cell);
    void PlaceTips();
    TOOLINFOW TipTool(int cell) const;
    void ShowTip();
    void HideTip();

    HWND overlay_;
    DrawingTool tool_ = DrawingTool::None;
    Rgb colour_{255, 0, 0};
    UINT dpi_ = 96;
    int hovered_ = -1;
    int tipShown_ = -1; // the button whose tooltip shows
    bool trackingLeave_ = false;
    UniqueWindow tooltip_;
};
