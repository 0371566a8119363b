// The scrolling capture of the shipped program: S on the overlay over a page of our own (scroll-page.exe) that
// scrolls a known picture, by the wheel or by WM_VSCROLL only, under a fixed header and above a fixed footer. The
// stored PNG must be the page's whole content with the header and the footer once, pixel for pixel; the height
// limit, a page that does not scroll and Esc end it with what was stitched.
#include "CaptureFixture.h"
#include "ScrollPagePicture.h"

#include <string>

using namespace e2e;
using scroll_page::Input;
using scroll_page::Layout;

namespace {
// Right of the pattern window, below the ready balloon.
constexpr int kPageLeft = 560, kPageTop = 200;
// A run of some hundred steps, and the encoding of a picture of 30,000 rows, take longer than one capture.
constexpr DWORD kScrollTimeoutMs = 45000;

Layout PageOf(Input input, int width, int header, int view, int footer, int content, int pixelsPerUnit) {
    Layout page;
    page.input = input;
    page.left = kPageLeft;
    page.top = kPageTop;
    page.width = width;
    page.header = header;
    page.view = view;
    page.footer = footer;
    page.content = content;
    page.pixelsPerUnit = pixelsPerUnit;
    return page;
}

bool ScreenShows(int x, int y, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    const COLORREF shown = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return shown == colour;
}

class Scrolling : public Capture {
protected:
    // The page on the screen, the program started with PNG into the user folder, and the page's client area
    // selected on the overlay with S pressed.
    enum class Start { Key, ToolBarButton };
    void StartOnPage(const Layout& layout, bool wholeWindow = false, Start start = Start::Key) {
        page = layout;
        StoreDword(L"FileSaveLocation", 2);
        StoreDword(L"FileSaveExtension", 1);
        StoreString(L"UserDirectory", userFolder);
        std::vector<std::wstring> args{scroll_page::InputName(page.input)};
        for (int number :
             {page.left, page.top, page.width, page.header, page.view, page.footer, page.content, page.pixelsPerUnit})
            args.push_back(std::to_wstring(number));
        testdriver::ChildProcess& pageProcess = StartProgram(testdriver::BesideThisExe(L"scroll-page.exe"), args);
        pageWindow = testdriver::FindTopLevelWindow(scroll_page::kClassName, L"", kTimeoutMs, pageProcess.Pid());
        ASSERT_NE(pageWindow, nullptr);
        ASSERT_TRUE(GetClientRect(pageWindow, &client));
        MapWindowPoints(pageWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
        ASSERT_EQ(client.right - client.left, page.width);
        ASSERT_EQ(client.bottom - client.top, page.Height());
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                return ScreenShows(client.left + 5, client.top + 5, scroll_page::HeaderAt(5, 5)) &&
                       ScreenShows(client.left + 7, client.top + page.header + 40, scroll_page::ContentAt(7, 40));
            },
            kTimeoutMs));
        StartWithPattern();
        HWND overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        RECT selected = client;
        if (wholeWindow) {
            ASSERT_TRUE(GetWindowRect(pageWindow, &selected));
        }
        ASSERT_TRUE(Drag(selected.left, selected.top, selected.right, selected.bottom));
        ASSERT_TRUE(WaitForConfirmPanel(overlay));
        if (start == Start::Key) {
            ASSERT_TRUE(testdriver::KeyPress('S'));
            return;
        }
        // The tool bar's last button, after the six tools, the colour, the pin and the text from the screen: 24-pixel
        // buttons 2 apart at 96 DPI. It acts on the press, so the button is still down when the capture begins.
        HWND bar = FindWindowExW(overlay, nullptr, L"GlimmetDrawingToolBar", nullptr);
        RECT place{};
        ASSERT_TRUE(bar && GetWindowRect(bar, &place));
        ASSERT_TRUE(testdriver::Click(place.left + 2 + 9 * 26 + 12, place.top + 14));
    }

    std::optional<Picture> Stored() {
        std::optional<std::wstring> name;
        testdriver::WaitFor(
            [&] {
                std::vector<std::wstring> names = SavedPictures(userFolder);
                if (names.size() == 1 && LoadPicture(userFolder + L"\\" + names[0]))
                    name = names[0];
                return name.has_value();
            },
            kScrollTimeoutMs);
        if (!name)
            return std::nullopt;
        return LoadPicture(userFolder + L"\\" + *name);
    }

    // The rows of the picture that differ from `expected`; the first few are named.
    template <class Expected> int WrongRows(const Picture& picture, Expected expected) {
        int wrong = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y) != expected(x, y)) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "row " << y << " differs at x " << x << ": " << std::hex << picture.At(x, y)
                                      << ", not " << expected(x, y);
                    break;
                }
        return wrong;
    }

    // The whole page: header, all the content, footer.
    void ExpectTheWholePage() {
        std::optional<Picture> picture = Stored();
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, page.width);
        ASSERT_EQ(picture->height, page.WholeHeight());
        EXPECT_EQ(WrongRows(*picture, [&](int x, int y) { return scroll_page::WholeAt(page, x, y); }), 0);
    }

    // The status window's height while it shows beside the selection, never over it; 0 while it does not show.
    int StatusHeight() {
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid())) {
            if (w.className != L"GlimmetScrollStatus" || !w.visible)
                continue;
            RECT status{}, overlap{};
            GetWindowRect(w.hwnd, &status);
            EXPECT_FALSE(IntersectRect(&overlap, &status, &client)) << "the status window lies over the selection";
            wchar_t text[80] = {};
            testdriver::Send(w.hwnd, WM_GETTEXT, 80, reinterpret_cast<LPARAM>(text));
            const std::wstring shown = text;
            const size_t digits = shown.find_first_of(L"0123456789");
            return digits == std::wstring::npos ? 0 : std::stoi(shown.substr(digits));
        }
        return 0;
    }

    Layout page;
    HWND pageWindow = nullptr;
    RECT client{};
};
} // namespace

TEST_F(Scrolling, WheelPageIsStoredWholeWithItsHeaderAndFooterOnce) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Wheel, 240, 40, 300, 30, 1500, 40)));
    ExpectTheWholePage();
    ExitWhenIdle();
}

TEST_F(Scrolling, PageOfLineDownsOnlyIsStoredWholeWithItsHeaderOnce) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Lines, 240, 36, 280, 0, 1200, 16)));
    ExpectTheWholePage();
    ExitWhenIdle();
}

TEST_F(Scrolling, TheToolBarsButtonStartsItAsSDoes) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Wheel, 240, 40, 300, 30, 900, 40), false, Start::ToolBarButton));
    ExpectTheWholePage();
    ExitWhenIdle();
}

TEST_F(Scrolling, ScrollBarInsideTheSelectionIsLeftOutOfThePicture) {
    // The whole window selected, its scroll bar at the right with it: the bar's thumb moves with every step.
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Lines, 240, 36, 280, 20, 900, 16), true));
    ExpectTheWholePage();
    ExitWhenIdle();
}

TEST_F(Scrolling, AClickStopsAndStoresWhatWasStitched) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Wheel, 240, 40, 300, 0, 40000, 40)));
    ASSERT_TRUE(testdriver::WaitFor([&] { return StatusHeight() > page.Height() + 200; }, kTimeoutMs));
    // The button held down on the status window until the picture is stored, so that the capture sees it down.
    RECT status{};
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
        if (w.className == L"GlimmetScrollStatus" && w.visible)
            GetWindowRect(w.hwnd, &status);
    ASSERT_GT(status.right, status.left);
    const int x = (status.left + status.right) / 2, y = (status.top + status.bottom) / 2;
    ASSERT_TRUE(testdriver::MouseMove(x, y));
    ASSERT_TRUE(testdriver::MouseDownAt(x, y));
    std::optional<Picture> picture = Stored();
    ASSERT_TRUE(testdriver::MouseUpAt(x, y));
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->height, page.Height() + 200);
    EXPECT_LT(picture->height, 20000);
    EXPECT_EQ(WrongRows(*picture, [&](int x, int y) { return scroll_page::WholeAt(page, x, y); }), 0);
    ExitWhenIdle();
}

TEST_F(Scrolling, PageThatDoesNotScrollStoresTheOneGrab) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::None, 240, 40, 300, 30, 1500, 40)));
    std::optional<Picture> picture = Stored();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, page.width);
    ASSERT_EQ(picture->height, page.Height());
    EXPECT_EQ(WrongRows(*picture,
                        [&](int x, int y) {
                            return y < page.header ? scroll_page::HeaderAt(x, y)
                                   : y < page.header + page.view
                                       ? scroll_page::ContentAt(x, y - page.header)
                                       : scroll_page::FooterAt(x, y - page.header - page.view);
                        }),
              0);
    ExitWhenIdle();
}

TEST_F(Scrolling, TallPageEndsAtThirtyThousandRows) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Wheel, 200, 20, 560, 0, 40000, 180)));
    std::optional<Picture> picture = Stored();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, page.width);
    ASSERT_EQ(picture->height, 30000);
    EXPECT_EQ(WrongRows(*picture, [&](int x, int y) { return scroll_page::WholeAt(page, x, y); }), 0);
    ExitWhenIdle();
}

TEST_F(Scrolling, EscStopsAndStoresWhatWasStitched) {
    ASSERT_NO_FATAL_FAILURE(StartOnPage(PageOf(Input::Wheel, 240, 40, 300, 0, 40000, 40)));
    // A few steps in, the status window beside the selection tells a height beyond the first grab.
    ASSERT_TRUE(testdriver::WaitFor([&] { return StatusHeight() > page.Height() + 200; }, kTimeoutMs));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    std::optional<Picture> picture = Stored();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, page.width);
    EXPECT_GT(picture->height, page.Height() + 200);
    EXPECT_LT(picture->height, 20000);
    EXPECT_EQ(WrongRows(*picture, [&](int x, int y) { return scroll_page::WholeAt(page, x, y); }), 0);
    ExitWhenIdle();
}
