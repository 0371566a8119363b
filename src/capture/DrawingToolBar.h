#pragma once
#include <windows.h>

#include "capture/DrawingTools.h"
#include "platform/Form.h"

// The row of drawing tools beside the confirm panel: rectangle, arrow, pen, marker, text, pixelate, and the colour.
// A click on a tool chooses it or puts it down, as its key does; a click on the colour takes the next one. It never
// takes the keyboard focus, which stays on the panel's "ОК". Its window text names the chosen tool. A click is sent
// to the overlay as WM_COMMAND with one of these commands.
constexpr int kChooseToolCommand = 0x100; // plus the tool's value
constexpr int kCycleColourCommand = 0x1FF;

class DrawingToolBar : public Form {
public:
    explicit DrawingToolBar(HWND overlay);
    ~DrawingToolBar() override;

    static SIZE SizeForDpi(UINT dpi);
    void ShowAt(POINT topLeft, UINT dpi);
    void Hide();
    bool IsVisible() const { return IsShowing(); }
    // What it shows: the chosen tool and the colour.
    void ShowState(DrawingTool tool, Rgb colour);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void PaintIcon(HDC dc, int cell, const RECT& box, COLORREF ink);
    int CellAt(int x, int y) const;

    HWND overlay_;
    DrawingTool tool_ = DrawingTool::None;
    Rgb colour_{255, 0, 0};
    UINT dpi_ = 96;
};
