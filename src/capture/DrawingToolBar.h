#pragma once
#include <windows.h>

#include <functional>

#include "capture/DrawingTools.h"
#include "platform/Form.h"

// The row of drawing tools beside the confirm panel: rectangle, arrow, pen, marker, text, pixelate, and the colour.
// A click on a tool chooses it or puts it down, as its key does; a click on the colour takes the next one. It never
// takes the keyboard focus, which stays on the panel's "ОК". Its window text names the chosen tool.
class DrawingToolBar : public Form {
public:
    DrawingToolBar(HWND overlay, std::function<void(DrawingTool)> onTool, std::function<void()> onColour);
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

    std::function<void(DrawingTool)> onTool_;
    std::function<void()> onColour_;
    DrawingTool tool_ = DrawingTool::None;
    Rgb colour_{255, 0, 0};
    UINT dpi_ = 96;
};
