#include "capture/DrawingToolBar.h"

#include "base/Texts.h"
#include "platform/Look.h"

namespace {
constexpr int kCell96 = 24;
constexpr int kGap96 = 2;
constexpr DrawingTool kTools[] = {DrawingTool::Rectangle, DrawingTool::Arrow, DrawingTool::Pen,
                                  DrawingTool::Marker,    DrawingTool::Text,  DrawingTool::Pixelate};
constexpr int kToolCount = 6;
constexpr int kCells = kToolCount + 1; // the colour last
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
} // namespace

DrawingToolBar::DrawingToolBar(HWND overlay) : overlay_(overlay) {
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_HAND);
    (void)CreateForm(L"GlimmetDrawingToolBar", L"", WS_CHILD | WS_CLIPCHILDREN, 0, overlay, options);
}

DrawingToolBar::~DrawingToolBar() {
    Destroy();
}

SIZE DrawingToolBar::SizeForDpi(UINT dpi) {
    const RECT last = CellBox(kCells - 1, dpi);
    return SIZE{last.right + Scale(kGap96, dpi), last.bottom + Scale(kGap96, dpi)};
}

void DrawingToolBar::ShowAt(POINT topLeft, UINT dpi) {
    dpi_ = dpi;
    const SIZE size = SizeForDpi(dpi);
    SetWindowPos(Handle(), HWND_TOP, topLeft.x, topLeft.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void DrawingToolBar::Hide() {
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
        Fill(dc, box, chosen ? look::kAccent : look::kBackground);
        PaintIcon(dc, cell, box, chosen ? look::kBackground : look::kText);
    }
    RECT swatch = CellBox(kToolCount, dpi_);
    const int inset = Scale(4, dpi_);
    InflateRect(&swatch, -inset, -inset);
    Fill(dc, swatch, RGB(colour_.r, colour_.g, colour_.b));
    FrameRect(dc, &swatch, border.get());
}

void DrawingToolBar::PaintIcon(HDC dc, int cell, const RECT& box, COLORREF ink) {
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
    case DrawingTool::Pen: {
        const POINT wave[] = {{r.left, r.bottom},
                              {r.left + (r.right - r.left) / 3, r.top},
                              {r.left + 2 * (r.right - r.left) / 3, r.bottom},
                              {r.right, r.top}};
        Polyline(dc, wave, 4);
        break;
    }
    case DrawingTool::Marker: {
        const RECT band{r.left, midY - Scale(3, dpi_), r.right, midY + Scale(3, dpi_)};
        Fill(dc, band, ink);
        break;
    }
    case DrawingTool::Text: {
        Fill(dc, RECT{r.left, r.top, r.right, r.top + line}, ink);
        Fill(dc, RECT{midX - line / 2, r.top, midX - line / 2 + line, r.bottom}, ink);
        break;
    }
    case DrawingTool::Pixelate: {
        Fill(dc, RECT{r.left, r.top, midX, midY}, ink);
        Fill(dc, RECT{midX, midY, r.right, r.bottom}, ink);
        RECT frame = r;
        UniqueGdi<HBRUSH> frameBrush(CreateSolidBrush(ink));
        FrameRect(dc, &frame, frameBrush.get());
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
    case WM_LBUTTONDOWN: {
        const int cell = CellAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        int command = 0;
        if (cell >= 0 && cell < kToolCount)
            command = kChooseToolCommand + static_cast<int>(kTools[cell]);
        else if (cell == kToolCount)
            command = kCycleColourCommand;
        if (command)
            SendMessageW(overlay_, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(Handle()));
        return 0;
    }
    default:
        return Form::HandleMessage(message, wParam, lParam);
    }
}
