// The overlay's drawing answers each event with a verdict: whether the event was its own, what to repaint, what to
// do with the mouse and whether the cursor is to be chosen again. Driven in-process on a frozen desktop. Its tool
// bar names each tool and its key in a tooltip and lights up the button under the pointer.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <iterator>
#include <memory>
#include <string>

#include "capture/DrawingToolBar.h"
#include "capture/OverlayDrawing.h"
#include "platform/Unique.h"
#include "support/Selections.h"

namespace {
MSG KeyDown(WPARAM key) {
    return MSG{nullptr, WM_KEYDOWN, key, 0, 0, {}};
}
} // namespace

TEST(OverlayDrawing, EachEventAnswersWhatTheOverlayDoes) {
    FrozenDesktop frozen;
    ASSERT_TRUE(frozen.Freeze());
    frozen.Darken();
    OverlayDrawing drawing(frozen);
    const Selection selection = Sel(100, 100, 200, 150);

    struct Key {
        const char* what;
        WPARAM key;
        bool finished;
        bool mine;
        bool hoverAgain;
    } keys[] = {
        {"Esc with no tool goes on to cancel", VK_ESCAPE, true, false, false},
        {"a tool's key before the selection is finished", 'R', false, false, false},
        {"a letter that is no tool's", 'Q', true, false, false},
        {"R chooses the rectangle", 'R', true, true, true},
        {"C takes the next colour", 'C', true, true, false},
    };
    for (const Key& k : keys) {
        const DrawingVerdict verdict = drawing.OnKey(KeyDown(k.key), selection, k.finished);
        EXPECT_EQ(verdict.mine, k.mine) << k.what;
        EXPECT_EQ(verdict.hoverAgain, k.hoverAgain) << k.what;
        EXPECT_EQ(verdict.mouse, DrawingVerdict::Mouse::Keep) << k.what;
    }

    EXPECT_FALSE(drawing.OnButtonDown(Point{50, 50}, selection, true).mine) << "outside the selection";
    const DrawingVerdict down = drawing.OnButtonDown(Point{120, 120}, selection, true);
    EXPECT_TRUE(down.mine);
    EXPECT_EQ(down.mouse, DrawingVerdict::Mouse::Capture);
    ASSERT_FALSE(down.repaint.empty());
    EXPECT_TRUE(drawing.Dragging());
    const DrawingVerdict up = drawing.OnButtonUp(Point{200, 180}, selection);
    EXPECT_EQ(up.mouse, DrawingVerdict::Mouse::Release);
    EXPECT_FALSE(drawing.Dragging());
    ASSERT_EQ(drawing.Shapes().size(), 1u);
    ASSERT_FALSE(up.repaint.empty());
    EXPECT_EQ(up.repaint.back(), ShapeBounds(drawing.Shapes().back())) << "the committed shape is repainted";
    EXPECT_EQ(drawing.Shapes().back().colour, DrawingColour(1)) << "in the colour C took";

    const DrawingVerdict esc = drawing.OnKey(KeyDown(VK_ESCAPE), selection, true);
    EXPECT_TRUE(esc.mine) << "Esc puts the chosen tool down first";
    EXPECT_FALSE(esc.hoverAgain);
    EXPECT_FALSE(drawing.PutToolDown().mine) << "and then there is none to put down";

    EXPECT_TRUE(drawing.OnToolBarCommand(kChooseToolCommand + static_cast<int>(DrawingTool::Pen)).hoverAgain);
    EXPECT_TRUE(drawing.OnToolBarCommand(kCycleColourCommand).mine);
    EXPECT_FALSE(drawing.OnToolBarCommand(kChooseToolCommand + 99).mine);
    frozen.Release();
}

namespace {
// A plain popup standing in for the overlay, holding a tool bar.
struct ToolBarOnAWindow {
    ToolBarOnAWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestToolBarHolder";
        RegisterClassW(&windowClass);
        holder = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        bar = std::make_unique<DrawingToolBar>(holder);
    }
    ~ToolBarOnAWindow() {
        bar.reset();
        DestroyWindow(holder);
    }
    HWND Tooltip() const {
        for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
             w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
            if (GetWindow(w, GW_OWNER) == holder)
                return w;
        return nullptr;
    }
    COLORREF PixelAt(int x, int y) const {
        UpdateWindow(bar->Handle());
        ScopedGetDc dc(bar->Handle());
        return GetPixel(dc.get(), x, y);
    }
    HWND holder = nullptr;
    std::unique_ptr<DrawingToolBar> bar;
};
} // namespace

TEST(DrawingToolBar, EveryButtonHasATooltipNamingItsToolAndKeyOverItsPlaceAtEveryDpi) {
    ToolBarOnAWindow window;
    HWND tooltip = window.Tooltip();
    ASSERT_NE(tooltip, nullptr);
    const std::wstring texts[] = {L"Прямоугольник (R)",  L"Стрелка (A)",
                                  L"Карандаш (P)",       L"Маркер (M)",
                                  L"Текст (T)",          L"Пикселизация (X)",
                                  L"Цвет (C)",           L"Закрепить на экране (F)",
                                  L"Текст с экрана (O)", L"Снимок с прокруткой (S)"};
    static_assert(std::size(texts) == DrawingToolBar::kCellCount, "a text for every button");
    ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), DrawingToolBar::kCellCount);
    for (UINT dpi : {96u, 144u, 192u}) {
        window.bar->ShowAt(POINT{10, 10}, dpi);
        const SIZE size = DrawingToolBar::SizeForDpi(dpi);
        int right = 0;
        for (int cell = 0; cell < DrawingToolBar::kCellCount; ++cell) {
            wchar_t text[80] = {};
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.lpszText = text;
            ASSERT_TRUE(
                SendMessageW(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&tool)));
            EXPECT_EQ(std::wstring(text), texts[tool.uId]) << dpi;
            EXPECT_EQ(DrawingToolBar::TipOf(static_cast<int>(tool.uId)), texts[tool.uId]);
            // Side by side, left to right, inside the bar.
            EXPECT_GT(tool.rect.left, right - 1) << dpi << " " << tool.uId;
            EXPECT_LE(tool.rect.right, size.cx);
            EXPECT_LE(tool.rect.bottom, size.cy);
            EXPECT_GE(tool.rect.right - tool.rect.left, MulDiv(24, static_cast<int>(dpi), 96) - 1) << dpi;
            right = tool.rect.right;
        }
    }
}

TEST(DrawingToolBar, TheButtonUnderThePointerLightsUpUntilThePointerLeaves) {
    ToolBarOnAWindow window;
    window.bar->ShowAt(POINT{10, 10}, 96);
    HWND bar = window.bar->Handle();
    // The second button spans 28..52 at 96 DPI; a pixel inside it and clear of its icon, and the same in the third.
    const COLORREF white = RGB(255, 255, 255);
    ASSERT_EQ(window.PixelAt(30, 4), white);
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(40, 12));
    const COLORREF hovered = window.PixelAt(30, 4);
    EXPECT_NE(hovered, white);
    EXPECT_EQ(window.PixelAt(56, 4), white) << "only the button under the pointer";
    SendMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(64, 12));
    EXPECT_EQ(window.PixelAt(30, 4), white);
    EXPECT_EQ(window.PixelAt(56, 4), hovered);
    SendMessageW(bar, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(window.PixelAt(56, 4), white);
}
