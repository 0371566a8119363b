// Aiming on the overlay of the shipped program: the arrow keys move and grow a drawn selection, Ctrl+click takes a
// window's rectangle; the stored picture is decoded back and compared with the pattern on screen.
#include "CaptureFixture.h"

using namespace e2e;

namespace {
// Presses one key (with modifiers) `times` times.
bool Press(std::initializer_list<WORD> modifiers, WORD key, int times = 1) {
    for (int i = 0; i < times; ++i)
        if (!testdriver::KeyCombo(modifiers, key))
            return false;
    return true;
}

// Every pixel of the picture against the pattern from (offsetX, offsetY) on.
int WorstDistanceFromPattern(const Picture& picture, int offsetX, int offsetY) {
    int worst = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            worst = std::max(worst, ChannelDistance(picture.At(x, y), PatternAt(offsetX + x, offsetY + y)));
    return worst;
}
} // namespace

TEST_F(Capture, ArrowKeysMoveAndGrowTheSelectionAndItStoresExactlyTheShiftedPixels) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", userFolder);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    // 200 x 180 from screen (150,270), 50,40 into the pattern.
    ASSERT_TRUE(Drag(150, 270, 350, 450));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    // Ctrl+Left 20 times would go 200 pixels left: it stops at the desktop's edge, 0. Then 123 to the right, 2 down.
    ASSERT_TRUE(Press({VK_CONTROL}, VK_LEFT, 20));
    ASSERT_TRUE(Press({VK_CONTROL}, VK_RIGHT, 12));
    ASSERT_TRUE(Press({}, VK_RIGHT, 3));
    ASSERT_TRUE(Press({}, VK_DOWN, 2));
    // The right edge 2 further, the bottom edge 10 further and 1 back: 202 x 189.
    ASSERT_TRUE(Press({VK_SHIFT}, VK_RIGHT, 2));
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT}, VK_DOWN));
    ASSERT_TRUE(Press({VK_SHIFT}, VK_UP));
    HWND panel = FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr);
    ASSERT_NE(panel, nullptr);
    // The panel went along with the selection's bottom right corner, where the drag ended.
    EXPECT_TRUE(testdriver::WaitFor(
        [&] {
            RECT r{};
            GetWindowRect(panel, &r);
            return r.left == 123 + 202 + 10 && r.top == 272 + 189 + 10;
        },
        kTimeoutMs));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN)); // the focus is still on "ОК"
    std::optional<std::wstring> name = WaitForPicture(userFolder);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(userFolder + L"\\" + *name);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 202);
    ASSERT_EQ(picture->height, 189);
    EXPECT_EQ(WorstDistanceFromPattern(*picture, 123 - kPatternLeft, 272 - kPatternTop), 0);
}

TEST_F(Capture, CtrlClickOnAWindowStoresExactlyItsRectangle) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", userFolder);
    StartWithPattern();
    // The overlay shows that it sees Ctrl by lighting up the window under the pointer, framed in the accent. Wine
    // takes the key state afresh from X when the focus moves (the overlay has just taken it), and X never saw a
    // SendInput Ctrl: pressed again until the highlight shows, so that the click below carries it. The windows'
    // order is taken when the overlay opens, and under Wine it can still miss the pattern raised just before (the
    // whole screen lights up instead): the user would open it again, and so does the test.
    auto highlighted = [&] {
        HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, 300, 400), edge = GetPixel(screen, kPatternLeft, 400);
        ReleaseDC(nullptr, screen);
        return shown == PatternAt(300 - kPatternLeft, 400 - kPatternTop) && edge == RGB(0, 133, 209);
    };
    HWND overlay = nullptr;
    bool seen = false;
    for (int opening = 0; opening < 3 && !seen; ++opening) {
        if (overlay) {
            ASSERT_TRUE(testdriver::KeyUp(VK_CONTROL));
            ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
            ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
            testdriver::PumpMessages(1100); // the next request after the one-second re-arm
        }
        overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(testdriver::MouseMove(300, 400));
        for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
            ASSERT_TRUE(testdriver::KeyUp(VK_CONTROL));
            ASSERT_TRUE(testdriver::KeyDown(VK_CONTROL));
            ASSERT_TRUE(testdriver::MouseMove(301 + attempt, 400));
            ASSERT_TRUE(testdriver::MouseMove(300, 400));
            seen = testdriver::WaitFor(highlighted, 2000);
        }
    }
    ASSERT_TRUE(seen) << "the overlay never showed the window under the pointer with Ctrl held";
    ASSERT_TRUE(testdriver::MouseDownAt(300, 400));
    ASSERT_TRUE(testdriver::MouseUpAt(300, 400));
    ASSERT_TRUE(testdriver::KeyUp(VK_CONTROL));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<std::wstring> name = WaitForPicture(userFolder);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(userFolder + L"\\" + *name);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, kPatternWidth);
    ASSERT_EQ(picture->height, kPatternHeight);
    EXPECT_EQ(WorstDistanceFromPattern(*picture, 0, 0), 0);
}

TEST_F(Capture, SizeLabelShowsANewSizeThatKeepsItsBox) {
    StartWithPattern(); // nothing is stored
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 270, 350, 450));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    // The label sits just above the selection's top-left corner; "200 × 180" and "201 × 180" are as wide.
    auto labelPixels = [] {
        std::vector<COLORREF> pixels;
        HDC screen = GetDC(nullptr);
        for (int y = 269 - 24; y < 269; ++y)
            for (int x = 149; x < 149 + 90; ++x)
                pixels.push_back(GetPixel(screen, x, y));
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    std::vector<COLORREF> before;
    // Settled: the same pixels twice in a row.
    ASSERT_TRUE(testdriver::WaitFor(
        [&] {
            std::vector<COLORREF> now = labelPixels();
            const bool same = now == before;
            before = now;
            return same;
        },
        kTimeoutMs));
    ASSERT_TRUE(testdriver::KeyCombo({VK_SHIFT}, VK_RIGHT));
    EXPECT_TRUE(testdriver::WaitFor([&] { return labelPixels() != before; }, 3000));
}

namespace {
// Any pixel of the aids' colour in the box (screen coordinates).
bool AidColourIn(const RECT& box) {
    HDC screen = GetDC(nullptr);
    bool found = false;
    for (int y = box.top; y < box.bottom && !found; y += 2)
        for (int x = box.left; x < box.right && !found; x += 2)
            found = GetPixel(screen, x, y) == kAidBackground;
    ReleaseDC(nullptr, screen);
    return found;
}
} // namespace

TEST_F(Capture, MagnifierShowsWhileAimingAndGoesOnReleaseAndUnderThePanels) {
    StartWithPattern(); // nothing is stored
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::MouseMove(160, 250));
    ASSERT_TRUE(WaitWithPointerAt(150, 250, [] { return MagnifierShowsBelowRightOf(150, 250); }))
        << "before the first press";
    // A leave that arrives while the pointer rests on the overlay (one can come late) leaves the magnifier there.
    // What must not happen is looked for during half a second once the leave has been handled.
    ASSERT_TRUE(testdriver::Post(overlay, WM_MOUSELEAVE));
    ASSERT_TRUE(testdriver::Send(overlay, WM_NULL));
    EXPECT_FALSE(testdriver::WaitFor([] { return !MagnifierShowsBelowRightOf(150, 250); }, 500))
        << "a late leave hid it";
    // Released near the right edge: the panels flip to the left of the release, the magnifier's place stays right.
    ASSERT_TRUE(Drag(800, 300, 1120, 420));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    HWND panel = FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr);
    HWND toolBar = FindWindowExW(overlay, nullptr, L"GlimmetDrawingToolBar", nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(toolBar, nullptr);
    RECT panelBox{}, barBox{}, overlap{};
    GetWindowRect(panel, &panelBox);
    GetWindowRect(toolBar, &barBox);
    const RECT magnifierThere{1140, 440, 1140 + 122, 440 + 154};
    ASSERT_FALSE(IntersectRect(&overlap, &magnifierThere, &panelBox) ||
                 IntersectRect(&overlap, &magnifierThere, &barBox));
    EXPECT_TRUE(testdriver::WaitFor([&] { return !AidColourIn(magnifierThere); }, kTimeoutMs))
        << "the magnifier stays after the button came up";
    // The next move brings it back where it is clear of the panels...
    EXPECT_TRUE(WaitWithPointerAt(300, 300, [] { return MagnifierShowsBelowRightOf(300, 300); }));
    // ...and not where it would lie under the confirm panel or the tool bar: a pointer just above left of the panel
    // puts the magnifier's corner inside it, and its lower part below the tool bar.
    const int x = panelBox.left - 10, y = panelBox.top - 10;
    RECT below{x + 20, std::max(panelBox.bottom, barBox.bottom), x + 20 + 122, y + 20 + 154};
    ASSERT_GT(below.bottom, below.top);
    EXPECT_TRUE(WaitWithPointerAt(x, y, [&] { return !AidColourIn(below) && !MagnifierShowsBelowRightOf(300, 300); }))
        << "the magnifier shows in pieces around the panels";
    EXPECT_TRUE(WaitWithPointerAt(300, 300, [] { return MagnifierShowsBelowRightOf(300, 300); }))
        << "it comes back with the next aiming move";
}

TEST_F(Capture, SelectionFrameIsADarkLineWithALightOneAroundIt) {
    StartWithPattern(); // nothing is stored
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 270, 350, 450)); // the selection is 200 x 180 from (150, 270)
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    struct Case {
        const char* what;
        int x, y;
        COLORREF colour;
    } cases[] = {
        {"left, dark", 149, 300, RGB(0, 0, 0)},
        {"left, light", 148, 300, RGB(255, 255, 255)},
        {"right, dark", 350, 300, RGB(0, 0, 0)},
        {"right, light", 351, 300, RGB(255, 255, 255)},
        {"top, dark", 200, 269, RGB(0, 0, 0)},
        {"top, light", 200, 268, RGB(255, 255, 255)},
        {"bottom, dark", 200, 450, RGB(0, 0, 0)},
        {"bottom, light", 200, 451, RGB(255, 255, 255)},
        {"inside, the pattern", 150, 300, PatternAt(150 - kPatternLeft, 300 - kPatternTop)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(testdriver::WaitFor(
            [&] {
                HDC screen = GetDC(nullptr);
                const COLORREF shown = GetPixel(screen, c.x, c.y);
                ReleaseDC(nullptr, screen);
                return shown == c.colour;
            },
            kTimeoutMs))
            << c.what;
}
