// Drawing on the overlay of the shipped program: a rectangle (a yellow one on its dark edge), a pixelated area, an
// arrow, a marker and typed text drawn inside the selection are in the stored picture, decoded back and compared
// pixel by pixel with the pattern on screen; Esc puts a chosen tool down before it cancels.
#include "CaptureFixture.h"

using namespace e2e;

namespace {
// The selection of every test here: 200 x 180 from screen (150,270), which is 50,40 into the pattern.
constexpr int kLeft = 150, kTop = 270, kWidth = 200, kHeight = 180;

COLORREF PatternBehind(int pictureX, int pictureY) {
    return PatternAt(kLeft - kPatternLeft + pictureX, kTop - kPatternTop + pictureY);
}

HWND ToolBarOf(HWND overlay) {
    return FindWindowExW(overlay, nullptr, L"GlimmetDrawingToolBar", nullptr);
}

// The tool bar names the chosen tool; nothing while none is.
bool ToolShown(HWND overlay, const std::wstring& name) {
    return testdriver::WaitFor([&] { return testdriver::CaptionOf(ToolBarOf(overlay)) == name; }, kTimeoutMs);
}

bool ScreenShows(int x, int y, COLORREF colour) {
    return testdriver::WaitFor(
        [&] {
            HDC screen = GetDC(nullptr);
            const COLORREF shown = GetPixel(screen, x, y);
            ReleaseDC(nullptr, screen);
            return shown == colour;
        },
        kTimeoutMs);
}

// Every pixel against what it should be; the first few that differ are named.
template <class Expected> int WrongPixels(const Picture& picture, Expected expected) {
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != expected(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y) << ", not "
                              << expected(x, y);
    return wrong;
}

// The mean of the pattern behind a block of the picture, rounded half up.
COLORREF MeanBehind(int left, int top, int right, int bottom) {
    long sum[3] = {0, 0, 0};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const COLORREF c = PatternBehind(x, y);
            sum[0] += GetRValue(c);
            sum[1] += GetGValue(c);
            sum[2] += GetBValue(c);
        }
    const long n = static_cast<long>(right - left) * (bottom - top);
    auto mean = [n](long s) { return static_cast<BYTE>((2 * s + n) / (2 * n)); };
    return RGB(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

class Drawing : public Capture {
protected:
    // The selection drawn and its tool bar up, PNG into the user folder.
    HWND OpenWithSelection() {
        StoreDword(L"FileSaveLocation", 2);
        StoreDword(L"FileSaveExtension", 1);
        StoreString(L"UserDirectory", userFolder);
        StartWithPattern();
        HWND overlay = OpenOverlay();
        if (!overlay || !Drag(kLeft, kTop, kLeft + kWidth, kTop + kHeight) || !WaitForConfirmPanel(overlay))
            return nullptr;
        return overlay;
    }

    std::optional<Picture> ConfirmAndLoad() {
        if (!testdriver::KeyPress(VK_RETURN)) // the focus is still on "ОК"
            return std::nullopt;
        std::optional<std::wstring> name = WaitForPicture(userFolder);
        if (!name)
            return std::nullopt;
        return LoadPicture(userFolder + L"\\" + *name);
    }
};
} // namespace

TEST_F(Drawing, RectangleDrawnWithRIsStoredAtTheDraggedPlaceInExactlyRed) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    // From picture (30,30) to (110,100), drawn bottom right to top left.
    ASSERT_TRUE(Drag(kLeft + 110, kTop + 100, kLeft + 30, kTop + 30));
    ASSERT_TRUE(ScreenShows(kLeft + 30, kTop + 30, RGB(255, 0, 0))); // the overlay shows it before it is stored
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kWidth);
    ASSERT_EQ(picture->height, kHeight);
    EXPECT_EQ(WrongPixels(*picture,
                          [](int x, int y) {
                              const bool inside = x >= 30 && x <= 110 && y >= 30 && y <= 100;
                              const bool hollow = x >= 33 && x <= 107 && y >= 33 && y <= 97; // 3 pixels at 96 DPI
                              return inside && !hollow ? RGB(255, 0, 0) : PatternBehind(x, y);
                          }),
              0);
}

TEST_F(Drawing, YellowRectangleIsStoredOnADarkEdgeAndItsStrokeExactlyYellow) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(testdriver::KeyPress('C')); // red to yellow
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    ASSERT_TRUE(Drag(kLeft + 30, kTop + 30, kLeft + 110, kTop + 100));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    // The 3-pixel stroke where a red one lies, with a 1-pixel black edge outside and inside it.
    EXPECT_EQ(WrongPixels(*picture,
                          [](int x, int y) {
                              auto within = [x, y](int inset) {
                                  return x >= 30 + inset && x <= 110 - inset && y >= 30 + inset && y <= 100 - inset;
                              };
                              if (within(0) && !within(3))
                                  return RGB(255, 255, 0);
                              if (within(-1) && !within(4))
                                  return RGB(0, 0, 0);
                              return PatternBehind(x, y);
                          }),
              0);
}

TEST_F(Drawing, PixelateTurnsTheDraggedAreaIntoTwelvePixelBlocksOfTheirMean) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('X'));
    ASSERT_TRUE(ToolShown(overlay, L"Пикселизация (X)"));
    // Picture (20,20) to (89,65): 70 x 46, so the last column of blocks is 10 wide and the last row 10 high.
    const RECT area{20, 20, 90, 66};
    ASSERT_TRUE(Drag(kLeft + area.left, kTop + area.top, kLeft + area.right - 1, kTop + area.bottom - 1));
    // The first block on screen is its mean once the drag has ended.
    ASSERT_TRUE(ScreenShows(kLeft + area.left, kTop + area.top, MeanBehind(20, 20, 32, 32)));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kWidth);
    ASSERT_EQ(picture->height, kHeight);
    EXPECT_EQ(WrongPixels(*picture,
                          [&](int x, int y) {
                              if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
                                  return PatternBehind(x, y);
                              const int left = area.left + (x - area.left) / 12 * 12;
                              const int top = area.top + (y - area.top) / 12 * 12;
                              return MeanBehind(left, top, std::min<int>(left + 12, area.right),
                                                std::min<int>(top + 12, area.bottom));
                          }),
              0);
}

TEST_F(Drawing, EscPutsTheChosenToolDownFirstAndOnlyTheNextEscCancels) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(ToolShown(overlay, L""));
    // The key chooses the tool and puts it down again; the tool bar's button does the same.
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(ToolShown(overlay, L""));
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(ToolBarOf(overlay), &bar));
    ASSERT_TRUE(testdriver::Click(bar.left + 14, bar.top + 14)); // the first button, the rectangle
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    // Esc, through the cancel hotkey, first puts the tool down; the overlay and its selection stay.
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(ToolShown(overlay, L""));
    EXPECT_TRUE(IsWindowVisible(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    ExitAndExpectNoPicture();
}

TEST_F(Drawing, TypedTextTakesEveryLetterUntilEnterAndIsStoredWhereItWasTyped) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('T'));
    ASSERT_TRUE(ToolShown(overlay, L"Текст (T)"));
    ASSERT_TRUE(testdriver::Click(kLeft + 40, kTop + 60));
    // Letters that are tool and action keys elsewhere, and one no key names, all go into the text.
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(testdriver::KeyPress('X'));
    ASSERT_TRUE(testdriver::KeyPress('S')); // the scrolling capture's key, too
    ASSERT_TRUE(testdriver::TypeText(L"Щ"));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN)); // ends the text; the overlay stays
    ASSERT_TRUE(testdriver::KeyPress('R'));       // and the keys choose tools again
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kWidth);
    ASSERT_EQ(picture->height, kHeight);
    // The letters lie right of and below the click, within a line's height; nothing else changed.
    int changed = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (picture->At(x, y) != PatternBehind(x, y)) {
                ++changed;
                if (x < 40 || x >= 40 + 100 || y < 60 || y >= 60 + 30)
                    ++outside;
            }
    EXPECT_GT(changed, 30);
    EXPECT_EQ(outside, 0);
}

namespace {
// The box of the pixels that differ from the pattern in the rows [top, bottom) of the picture; empty when none.
RECT ChangedIn(const Picture& picture, int top, int bottom) {
    RECT box{picture.width, bottom, -1, top};
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != PatternBehind(x, y)) {
                box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
                box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

bool TypeLine(int x, int y, const std::wstring& letters) {
    return testdriver::Click(x, y) && testdriver::TypeText(letters) && testdriver::KeyPress(VK_RETURN);
}
} // namespace

TEST_F(Drawing, TextTypedNearTheRightEdgeIsStoredWholeInsideTheSelection) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('T'));
    ASSERT_TRUE(ToolShown(overlay, L"Текст (T)"));
    // The same letters once where they fit and once 10 pixels before the right edge.
    const std::wstring letters = L"Надпись";
    ASSERT_TRUE(TypeLine(kLeft + 20, kTop + 20, letters));
    ASSERT_TRUE(TypeLine(kLeft + kWidth - 10, kTop + 100, letters));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    const RECT fits = ChangedIn(*picture, 0, 80), atEdge = ChangedIn(*picture, 80, kHeight);
    ASSERT_GT(fits.right - fits.left, 30);
    EXPECT_NEAR(atEdge.right - atEdge.left, fits.right - fits.left, 1); // nothing of it cut off
    EXPECT_LT(atEdge.left, kWidth - 10 - 20);                           // it moved left to stay inside
    EXPECT_GE(atEdge.right, kWidth - 12);                               // up to the edge, caret room aside
}

namespace {
// A tooltip of the program's on the screen with this text, while the pointer rests at (x, y). The text is asked of
// the tooltip: another process's GetWindowText reads only the caption the window was made with.
bool TooltipShowsWhileResting(DWORD pid, const std::wstring& text, int x, int y) {
    return WaitWithPointerAt(
        x, y,
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid)) {
                if (w.className != L"tooltips_class32" || !w.visible)
                    continue;
                wchar_t shown[80] = {};
                testdriver::Send(w.hwnd, WM_GETTEXT, 80, reinterpret_cast<LPARAM>(shown));
                if (shown == text)
                    return true;
            }
            return false;
        },
        kTimeoutMs, Resting::Yes);
}

} // namespace

TEST_F(Drawing, ToolBarButtonsShowTooltipsNamingTheirToolAndKey) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(ToolBarOf(overlay), &bar));
    // The buttons are 24 pixels wide with 2 between them, at 96 DPI.
    struct Case {
        int button;
        const wchar_t* tip;
    } cases[] = {{0, L"Прямоугольник (R)"}, {2, L"Карандаш (P)"}, {6, L"Цвет (C)"}};
    for (const Case& c : cases) {
        const int x = bar.left + 2 + c.button * 26 + 12, y = bar.top + 14;
        ASSERT_TRUE(testdriver::MouseMove(x - 1, y));
        EXPECT_TRUE(TooltipShowsWhileResting(program->Pid(), c.tip, x, y))
            << testing::PrintToString(std::wstring(c.tip));
    }
}

TEST_F(Drawing, MagnifierGoesWhileAToolAimsOrDrawsAndComesBackOutsideTheSelection) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(ToolShown(overlay, L"Прямоугольник (R)"));
    // Outside the selection the pointer aims: the magnifier shows (right of the selection, on the pattern).
    const int outsideX = kLeft + kWidth + 20, outsideY = kTop + 10;
    ASSERT_TRUE(testdriver::MouseMove(outsideX + 1, outsideY));
    ASSERT_TRUE(WaitWithPointerAt(outsideX, outsideY, [&] { return MagnifierShowsBelowRightOf(outsideX, outsideY); }));
    // Inside, the tool is about to draw: the magnifier goes, and stays away while the shape is dragged.
    const int insideX = kLeft + 20, insideY = kTop + 20;
    EXPECT_TRUE(WaitWithPointerAt(insideX, insideY, [&] { return !MagnifierShowsBelowRightOf(outsideX, outsideY); }));
    EXPECT_FALSE(MagnifierShowsBelowRightOf(insideX, insideY));
    ASSERT_TRUE(testdriver::MouseDownAt(insideX, insideY));
    ASSERT_TRUE(testdriver::MouseMove(insideX + 30, insideY + 20));
    ASSERT_TRUE(ScreenShows(insideX + 30, insideY + 20, RGB(255, 0, 0))); // the shape follows the pointer
    EXPECT_FALSE(MagnifierShowsBelowRightOf(insideX + 30, insideY + 20));
    ASSERT_TRUE(testdriver::MouseUpAt(insideX + 30, insideY + 20));
    EXPECT_TRUE(WaitWithPointerAt(outsideX, outsideY, [&] { return MagnifierShowsBelowRightOf(outsideX, outsideY); }));
}

TEST_F(Drawing, ArrowIsStoredWithSmoothEdgesAndItsFullPixelsExactlyRed) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('A'));
    ASSERT_TRUE(ToolShown(overlay, L"Стрелка (A)"));
    // From picture (20,150) up to (170,40): slanted, so its edges cross pixels.
    ASSERT_TRUE(Drag(kLeft + 20, kTop + 150, kLeft + 170, kTop + 40));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kWidth);
    int full = 0, partial = 0, astray = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const COLORREF shown = picture->At(x, y), behind = PatternBehind(x, y);
            if (shown == behind)
                continue;
            if (shown == RGB(255, 0, 0)) {
                ++full;
                continue;
            }
            // A blend of the pattern and red: every channel between the two.
            auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
            const bool blend = between(GetRValue(shown), GetRValue(behind), 255) &&
                               between(GetGValue(shown), GetGValue(behind), 0) &&
                               between(GetBValue(shown), GetBValue(behind), 0);
            (blend ? partial : astray) += 1;
        }
    EXPECT_GT(full, 300) << "the shaft and the head, exactly red where they cover a pixel fully";
    EXPECT_GT(partial, 150) << "the edges are blended with what lies beneath";
    EXPECT_EQ(astray, 0);
}

TEST_F(Drawing, YellowMarkerIsStoredMultipliedOverThePatternSoDarkStaysDark) {
    HWND overlay = OpenWithSelection();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('M'));
    ASSERT_TRUE(ToolShown(overlay, L"Маркер (M)"));
    ASSERT_TRUE(testdriver::KeyPress('C')); // red to yellow
    // Across the picture at row 60, 16 pixels wide at 96 DPI.
    ASSERT_TRUE(Drag(kLeft + 20, kTop + 60, kLeft + 150, kTop + 60));
    std::optional<Picture> picture = ConfirmAndLoad();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kWidth);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF behind = PatternBehind(x, y);
            COLORREF expected = behind; // outside the stroke, and its edge rows and ends are not checked
            if (x >= 30 && x <= 140 && y >= 56 && y <= 64)
                expected = RGB(GetRValue(behind), GetGValue(behind), 0); // times yellow: red and green kept
            else if (!(y < 48 || y > 72))
                continue;
            if (picture->At(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture->At(x, y) << ", not "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}
