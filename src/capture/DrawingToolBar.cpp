#include "capture/DrawingToolBar.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "base/Texts.h"
#include "platform/Look.h"
#include "platform/Tooltip.h"

namespace {
constexpr int kCell96 = 24;
constexpr int kGap96 = 2;
constexpr DrawingTool kTools[] = {DrawingTool::Rectangle, DrawingTool::Arrow, DrawingTool::Pen,
                                  DrawingTool::Marker,    DrawingTool::Text,  DrawingTool::Pixelate};
constexpr int kToolCount = 6;
constexpr int kColourCell = kToolCount;
constexpr int kPinCell = kColourCell + 1; // the actions after the colour
constexpr int kReadTextCell = kPinCell + 1;
constexpr int kScrollCell = kReadTextCell + 1;
constexpr int kCells = kScrollCell + 1;
static_assert(kCells == DrawingToolBar::kCellCount, "a tooltip for every button");
// The button under the pointer: a pale shade of the accent.
constexpr COLORREF kHover = RGB(217, 237, 249);
constexpr UINT_PTR kTipTimer = 1;
constexpr UINT kTipDelayMs = 400;
using look::Scale;

const std::wstring& NameOf(DrawingTool tool) {
    static const std::wstring none;
    switch (tool) {
    case DrawingTool::Rectangle:
        return RectangleToolString;
    case DrawingTool::Arrow:
        return ArrowToolString;
    case DrawingTool::Pen:
        return PenToolString;
    case DrawingTool::Marker:
        return MarkerToolString;
    case DrawingTool::Text:
        return TextToolString;
    case DrawingTool::Pixelate:
        return PixelateToolString;
    default:
        return none;
    }
}

RECT CellBox(int cell, UINT dpi) {
    const int size = Scale(kCell96, dpi), gap = Scale(kGap96, dpi);
    const int left = gap + cell * (size + gap);
    return RECT{left, gap, left + size, gap + size};
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

COLORREF Mix(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// A stick lying from the box's top right corner down to its bottom left, `thickness` its width as a part of the
// box's size (6 is a sixth). Pointed, it is a pencil; else cut square, a marker's chisel tip. A line in the paper's
// colour sets the tip off from the body.
void StickIcon(HDC dc, const RECT& r, COLORREF ink, COLORREF paper, int thickness, bool pointed) {
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    const int half = std::max(1, size / thickness); // across the diagonal, each way
    const int tipX = r.left, tipY = r.bottom;
    const int neckX = r.left + size * 3 / 10, neckY = r.bottom - size * 3 / 10;
    const int endX = r.left + size, endY = r.bottom - size;
    std::vector<POINT> outline;
    if (pointed)
        outline.push_back({tipX, tipY});
    else
        outline.insert(outline.end(), {{tipX, tipY - half}, {tipX + half, tipY}});
    outline.insert(outline.end(), {{neckX + half, neckY + half},
                                   {endX + half / 2, endY + half + half / 2},
                                   {endX - half / 2, endY - half + half / 2},
                                   {neckX - half, neckY - half}});
    UniqueGdi<HBRUSH> brush(CreateSolidBrush(ink));
    UniqueGdi<HPEN> edge(CreatePen(PS_SOLID, 1, ink));
    ScopedSelect selectBrush(dc, brush.get());
    ScopedSelect selectPen(dc, edge.get());
    Polygon(dc, outline.data(), static_cast<int>(outline.size()));
    UniqueGdi<HPEN> gap(CreatePen(PS_SOLID, std::max(1, size / 12), paper));
    ScopedSelect selectGap(dc, gap.get());
    MoveToEx(dc, neckX - half, neckY - half, nullptr);
    LineTo(dc, neckX + half, neckY + half);
}
} // namespace

DrawingToolBar::DrawingToolBar(HWND overlay) : overlay_(overlay) {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_HAND);
    if (!CreateForm(L"GlimmetDrawingToolBar", L"", WS_CHILD | WS_CLIPCHILDREN, 0, overlay, options))
        return;
    // One tool per button, shown by the bar itself once the pointer has rested on the button: the buttons are no
    // windows of their own, and the bar knows best which one is under the pointer.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = Handle();
    for (int cell = 0; cell < kCells; ++cell) {
        tool.uId = static_cast<UINT_PTR>(cell);
        tool.rect = CellBox(cell, dpi_);
        tool.lpszText = const_cast<wchar_t*>(TipOf(cell).c_str());
        if (cell == 0)
            tooltip_.reset(CreateTooltip(Handle(), tool));
        else if (tooltip_)
            SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

DrawingToolBar::~DrawingToolBar() {
    tooltip_.reset();
    Destroy();
}

const std::wstring& DrawingToolBar::TipOf(int cell) {
    if (cell == kPinCell)
        return PinToolString;
    if (cell == kReadTextCell)
        return ReadTextToolString;
    if (cell == kScrollCell)
        return ScrollCaptureToolString;
    return cell >= 0 && cell < kToolCount ? NameOf(kTools[cell]) : ColourToolString;
}

void DrawingToolBar::PlaceTips() {
    if (!tooltip_)
        return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle();
    for (int cell = 0; cell < kCells; ++cell) {
        tool.uId = static_cast<UINT_PTR>(cell);
        tool.rect = CellBox(cell, dpi_);
        SendMessageW(tooltip_.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void DrawingToolBar::OnMouseMove(int x, int y) {
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Handle();
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    HoverCell(CellAt(x, y));
}

void DrawingToolBar::HoverCell(int cell) {
    if (cell == hovered_)
        return;
    HideTip();
    if (cell >= 0)
        SetTimer(Handle(), kTipTimer, kTipDelayMs, nullptr);
    for (int changed : {hovered_, cell})
        if (changed >= 0) {
            const RECT box = CellBox(changed, dpi_);
            InvalidateRect(Handle(), &box, FALSE);
        }
    hovered_ = cell;
}

SIZE DrawingToolBar::SizeForDpi(UINT dpi) {
    const RECT last = CellBox(kCells - 1, dpi);
    return SIZE{last.right + Scale(kGap96, dpi), last.bottom + Scale(kGap96, dpi)};
}

void DrawingToolBar::ShowAt(POINT topLeft, UINT dpi) {
    if (dpi != dpi_) {
        dpi_ = dpi;
        PlaceTips();
    }
    HideTip();
    hovered_ = -1;
    const SIZE size = SizeForDpi(dpi);
    SetWindowPos(Handle(), HWND_TOP, topLeft.x, topLeft.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void DrawingToolBar::Hide() {
    HideTip();
    hovered_ = -1;
    if (Handle())
        ShowWindow(Handle(), SW_HIDE);
}

void DrawingToolBar::ShowState(DrawingTool tool, Rgb colour) {
    if (tool == tool_ && colour == colour_)
        return;
    tool_ = tool;
    colour_ = colour;
    if (!Handle())
        return;
    SetWindowTextW(Handle(), NameOf(tool).c_str());
    InvalidateRect(Handle(), nullptr, FALSE);
}

TOOLINFOW DrawingToolBar::TipTool(int cell) const {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle();
    tool.uId = static_cast<UINT_PTR>(cell);
    return tool;
}

void DrawingToolBar::ShowTip() {
    KillTimer(Handle(), kTipTimer);
    if (!tooltip_ || hovered_ < 0 || tipShown_ >= 0)
        return;
    // Below the button, left-aligned with it.
    const RECT box = CellBox(hovered_, dpi_);
    POINT at{box.left, box.bottom + Scale(kGap96 + 2, dpi_)};
    ClientToScreen(Handle(), &at);
    TOOLINFOW tool = TipTool(hovered_);
    SendMessageW(tooltip_.get(), TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    tipShown_ = hovered_;
}

void DrawingToolBar::HideTip() {
    KillTimer(Handle(), kTipTimer);
    if (!tooltip_ || tipShown_ < 0)
        return;
    TOOLINFOW tool = TipTool(tipShown_);
    SendMessageW(tooltip_.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    tipShown_ = -1;
}

int DrawingToolBar::CellAt(int x, int y) const {
    for (int cell = 0; cell < kCells; ++cell) {
        const RECT box = CellBox(cell, dpi_);
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return cell;
    }
    return -1;
}

void DrawingToolBar::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    Fill(dc, client, look::kBackground);
    UniqueGdi<HBRUSH> border(CreateSolidBrush(look::kFrame));
    FrameRect(dc, &client, border.get());
    for (int cell = 0; cell < kToolCount; ++cell) {
        const RECT box = CellBox(cell, dpi_);
        const bool chosen = kTools[cell] == tool_;
        Fill(dc, box, chosen ? look::kAccent : (cell == hovered_ ? kHover : look::kBackground));
        PaintIcon(dc, cell, box, chosen ? look::kBackground : look::kText,
                  chosen ? look::kAccent : (cell == hovered_ ? kHover : look::kBackground));
    }
    RECT swatch = CellBox(kColourCell, dpi_);
    Fill(dc, swatch, hovered_ == kColourCell ? kHover : look::kBackground);
    const int inset = Scale(4, dpi_);
    InflateRect(&swatch, -inset, -inset);
    Fill(dc, swatch, RGB(colour_.r, colour_.g, colour_.b));
    FrameRect(dc, &swatch, border.get());
    const RECT pin = CellBox(kPinCell, dpi_);
    Fill(dc, pin, hovered_ == kPinCell ? kHover : look::kBackground);
    PaintPinIcon(dc, pin, look::kText);
    const RECT readText = CellBox(kReadTextCell, dpi_);
    Fill(dc, readText, hovered_ == kReadTextCell ? kHover : look::kBackground);
    PaintReadTextIcon(dc, readText, look::kText);
    const RECT scroll = CellBox(kScrollCell, dpi_);
    const COLORREF paper = hovered_ == kScrollCell ? kHover : look::kBackground;
    Fill(dc, scroll, paper);
    PaintScrollIcon(dc, scroll, look::kText);
}

// A push pin seen from the side: its round head, the collar, the needle below.
void DrawingToolBar::PaintPinIcon(HDC dc, const RECT& box, COLORREF ink) {
    const int inset = Scale(6, dpi_);
    const RECT r{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
    const int size = r.right - r.left, midX = (r.left + r.right) / 2;
    const int line = std::max(1, Scale(2, dpi_) / 2);
    Fill(dc, RECT{r.left + size / 4, r.top, r.right - size / 4, r.top + size * 2 / 5}, ink);
    Fill(dc, RECT{r.left, r.top + size * 2 / 5, r.right, r.top + size / 2}, ink);
    Fill(dc, RECT{midX - line, r.top + size / 2, midX + line, r.bottom}, ink);
}

// A page's lines of text inside corner brackets: the text taken off the screen.
void DrawingToolBar::PaintReadTextIcon(HDC dc, const RECT& box, COLORREF ink) {
    const int inset = Scale(5, dpi_), line = Scale(2, dpi_), arm = Scale(4, dpi_);
    const RECT r{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
    const int width = r.right - r.left, height = r.bottom - r.top;
    for (const POINT corner : {POINT{r.left, r.top}, POINT{r.right - arm, r.top}, POINT{r.left, r.bottom - line},
                               POINT{r.right - arm, r.bottom - line}})
        Fill(dc, RECT{corner.x, corner.y, corner.x + arm, corner.y + line}, ink);
    for (const int x : {static_cast<int>(r.left), static_cast<int>(r.right - line)}) {
        Fill(dc, RECT{x, r.top, x + line, r.top + arm}, ink);
        Fill(dc, RECT{x, r.bottom - arm, x + line, r.bottom}, ink);
    }
    // Three lines of "words", the last one short.
    const int left = r.left + width / 4, right = r.right - width / 4;
    for (int row = 0; row < 3; ++row) {
        const int y = r.top + height * (row + 1) / 4 - line / 2;
        Fill(dc, RECT{left, y, row == 2 ? (left + right) / 2 : right, y + std::max(1, line / 2 + 1)}, ink);
    }
}

void DrawingToolBar::PaintScrollIcon(HDC dc, const RECT& box, COLORREF ink) {
    // A page taller than its frame: two edges of a frame, and an arrow pointing down out of it.
    const int inset = Scale(6, dpi_), line = Scale(2, dpi_);
    const RECT r{box.left + inset, box.top + inset - Scale(2, dpi_), box.right - inset, box.bottom - inset};
    const int midX = (r.left + r.right) / 2, size = r.right - r.left;
    Fill(dc, RECT{r.left, r.top, r.right, r.top + line}, ink);
    Fill(dc, RECT{r.left, r.top, r.left + line, r.top + size / 2}, ink);
    Fill(dc, RECT{r.right - line, r.top, r.right, r.top + size / 2}, ink);
    Fill(dc, RECT{midX - line / 2, r.top + line * 2, midX - line / 2 + line, r.bottom - size / 4}, ink);
    UniqueGdi<HBRUSH> brush(CreateSolidBrush(ink));
    UniqueGdi<HPEN> edge(CreatePen(PS_SOLID, 1, ink));
    ScopedSelect selectBrush(dc, brush.get());
    ScopedSelect selectPen(dc, edge.get());
    const POINT head[] = {
        {midX - size / 3, r.bottom - size / 3}, {midX + size / 3, r.bottom - size / 3}, {midX, r.bottom + 1}};
    Polygon(dc, head, 3);
}

void DrawingToolBar::PaintIcon(HDC dc, int cell, const RECT& box, COLORREF ink, COLORREF paper) {
    const int inset = Scale(6, dpi_);
    const RECT r{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
    const int line = Scale(2, dpi_);
    UniqueGdi<HPEN> pen(CreatePen(PS_SOLID, line, ink));
    UniqueGdi<HBRUSH> brush(CreateSolidBrush(ink));
    HGDIOBJ oldPen = SelectObject(dc, pen.get());
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    switch (kTools[cell]) {
    case DrawingTool::Rectangle:
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        break;
    case DrawingTool::Arrow: {
        MoveToEx(dc, r.left, r.bottom, nullptr);
        LineTo(dc, r.right, r.top);
        const POINT head[] = {{r.right, r.top}, {r.right - (r.right - r.left) / 2, r.top}, {r.right, midY}};
        SelectObject(dc, brush.get());
        Polygon(dc, head, 3);
        break;
    }
    case DrawingTool::Pen:
        // A pencil lying from the top right to its point at the bottom left, its sharpened end set off.
        StickIcon(dc, r, ink, paper, 6, true);
        break;
    case DrawingTool::Marker: {
        // A highlighter's broad stroke along the bottom, the marker standing on it with its chisel tip.
        const int size = r.right - r.left;
        Fill(dc, RECT{r.left, r.bottom - size / 4, r.right, r.bottom}, Mix(ink, paper));
        StickIcon(dc, RECT{r.left + size / 6, r.top, r.right, r.bottom - size / 4}, ink, paper, 4, false);
        break;
    }
    case DrawingTool::Text: {
        Fill(dc, RECT{r.left, r.top, r.right, r.top + line}, ink);
        Fill(dc, RECT{midX - line / 2, r.top, midX - line / 2 + line, r.bottom}, ink);
        break;
    }
    case DrawingTool::Pixelate: {
        // Three by three blocks, as a pixelated patch looks.
        const int size = r.right - r.left;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                const RECT block{r.left + column * size / 3, r.top + row * size / 3, r.left + (column + 1) * size / 3,
                                 r.top + (row + 1) * size / 3};
                Fill(dc, block, (row + column) % 2 ? Mix(ink, paper) : ink);
            }
        break;
    }
    default:
        break;
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

LRESULT DrawingToolBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        ScopedPaint paint(Handle());
        Paint(paint.Dc());
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        HoverCell(-1);
        return 0;
    case WM_TIMER:
        if (wParam == kTipTimer)
            ShowTip();
        return 0;
    case WM_LBUTTONDOWN: {
        HideTip();
        const int cell = CellAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        int command = 0;
        if (cell >= 0 && cell < kToolCount)
            command = kChooseToolCommand + static_cast<int>(kTools[cell]);
        else if (cell == kColourCell)
            command = kCycleColourCommand;
        else if (cell == kPinCell)
            command = kPinSelectionCommand;
        else if (cell == kReadTextCell)
            command = kReadTextCommand;
        else if (cell == kScrollCell)
            command = kScrollCaptureCommand;
        if (command)
            SendMessageW(overlay_, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(Handle()));
        return 0;
    }
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}
