// Pins of the shipped program: the overlay's F puts the selection on the screen exactly where it was, on top and
// without the focus; a pin moves, zooms with sharp pixels around the pointer, fades, copies and closes in each of its
// ways; the tray pins the clipboard's picture at the pointer. Pixels are read back from the screen.
#include "CaptureFixture.h"

#include <algorithm>
#include <cstring>

using namespace e2e;

namespace {
// The selection: 200 x 180 from screen (150,270), which is 50,40 into the pattern.
constexpr int kLeft = 150, kTop = 270, kWidth = 200, kHeight = 180;
constexpr COLORREF kAccent = RGB(0, 133, 209);
constexpr WORD kPinFromClipboardCommand = 117;

COLORREF PatternBehind(int pictureX, int pictureY) {
    return PatternAt(kLeft - kPatternLeft + pictureX, kTop - kPatternTop + pictureY);
}

// The screen's pixels in a rectangle, row by row.
struct ScreenGrab {
    explicit ScreenGrab(const RECT& r) : left(r.left), top(r.top), width(r.right - r.left), height(r.bottom - r.top) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const DWORD*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    // Screen coordinates.
    COLORREF At(int x, int y) const {
        const DWORD v = pixels[static_cast<size_t>(y - top) * width + (x - left)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    int left, top, width, height;
    std::vector<DWORD> pixels;
};

// Every pixel of the rectangle against what it should be; when `report`, the first few that differ are named.
template <class Expected> int WrongPixels(const ScreenGrab& grab, Expected expected, bool report) {
    int wrong = 0;
    for (int y = grab.top; y < grab.top + grab.height; ++y)
        for (int x = grab.left; x < grab.left + grab.width; ++x)
            if (grab.At(x, y) != expected(x, y) && ++wrong <= 5 && report)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << grab.At(x, y) << ", not "
                              << expected(x, y);
    return wrong;
}

// Class names are ASCII.
std::string Ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The screen shows the pin's picture inside its frame once it has painted: each pixel at `zoom` is the picture's
// pixel whose block covers it (nearest-neighbour), the frame is the accent. The number of pixels that still differ
// at the deadline, the first few named.
template <class Picture> int WrongPinPixels(HWND pin, int zoom, Picture picture) {
    auto wrong = [&](bool report) {
        const RECT r = RectOf(pin);
        return WrongPixels(
            ScreenGrab(r),
            [&](int x, int y) {
                if (x == r.left || y == r.top || x == r.right - 1 || y == r.bottom - 1)
                    return kAccent;
                return picture((x - r.left - 1) * 100 / zoom, (y - r.top - 1) * 100 / zoom);
            },
            report);
    };
    if (testdriver::WaitFor([&] { return wrong(false) == 0; }, kTimeoutMs))
        return 0;
    return wrong(true);
}

class Pinning : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        // Below the pins: a topmost window that the system activates (as it does the pattern when the overlay
        // goes) rises above the other topmost ones, the pins too.
        SetWindowPos(pattern->hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    // The program's visible pins, topmost first.
    std::vector<HWND> Pins() const {
        std::vector<HWND> pins;
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            if (w.className == L"GlimmetPin" && w.visible)
                pins.push_back(w.hwnd);
        return pins;
    }
    // Waits for a pin that is not one of `known`.
    HWND NewPin(const std::vector<HWND>& known) const {
        HWND found = nullptr;
        testdriver::WaitFor(
            [&] {
                for (HWND pin : Pins())
                    if (std::find(known.begin(), known.end(), pin) == known.end())
                        found = pin;
                return found != nullptr;
            },
            kTimeoutMs);
        return found;
    }

    // A selection drawn on the overlay and pinned with F; the new pin.
    HWND PinSelection(int left = kLeft, int top = kTop, int width = kWidth, int height = kHeight) {
        if (!window)
            StartWithPattern();
        const std::vector<HWND> before = window ? Pins() : std::vector<HWND>{};
        HWND overlay = window ? OpenOverlay() : nullptr;
        if (!overlay || !Drag(left, top, left + width, top + height) || !WaitForConfirmPanel(overlay) ||
            !testdriver::KeyPress('F'))
            return nullptr;
        HWND pin = NewPin(before);
        EXPECT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
        return pin;
    }

    // The pattern window goes, so that what shows where it was is the pin's own.
    void HidePattern() {
        ShowWindow(pattern->hwnd, SW_HIDE);
        ASSERT_TRUE(testdriver::WaitFor([&] { return !pattern->OnScreen(); }, kTimeoutMs));
    }

    static std::string FocusState(HWND pin) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(pin, nullptr), &info);
        POINT at{};
        GetCursorPos(&at);
        return "foreground " + Ascii(testdriver::ClassNameOf(GetForegroundWindow())) + ", focus " +
               Ascii(testdriver::ClassNameOf(info.hwndFocus)) + ", active " +
               Ascii(testdriver::ClassNameOf(info.hwndActive)) + ", capture " +
               Ascii(testdriver::ClassNameOf(info.hwndCapture)) + ", pointer " + std::to_string(at.x) + "," +
               std::to_string(at.y);
    }
    // The pin is the foreground window and its thread has given it the keyboard focus, so that keys go to it.
    static bool Focused(HWND pin) {
        return testdriver::WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof info;
                return GetForegroundWindow() == pin &&
                       GetGUIThreadInfo(GetWindowThreadProcessId(pin, nullptr), &info) && info.hwndFocus == pin;
            },
            kTimeoutMs);
    }
};

TEST_F(Pinning, FPinsTheSelectionWithItsPixelsWhereTheyWereFramedOnTopWithoutTheFocusAndStoresNothing) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", userFolder);
    HWND pin = PinSelection();
    ASSERT_NE(pin, nullptr);
    const RECT framed{kLeft - 1, kTop - 1, kLeft + kWidth + 1, kTop + kHeight + 1};
    EXPECT_TRUE(SameRect(RectOf(pin), framed)) << Describe(RectOf(pin));
    const LONG_PTR style = GetWindowLongPtrW(pin, GWL_STYLE), exStyle = GetWindowLongPtrW(pin, GWL_EXSTYLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "kept off the taskbar";
    EXPECT_NE(GetForegroundWindow(), pin) << "the pin took the focus";
    HidePattern();
    EXPECT_EQ(WrongPinPixels(pin, 100, PatternBehind), 0);
    ExitAndExpectNoPicture();
}

TEST_F(Pinning, ThePinShowsTheSelectionWithItsDrawing) {
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    // A red rectangle from 20,20 to 120,100 inside the selection, its 3-pixel stroke centred on those lines.
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(Drag(kLeft + 20, kTop + 20, kLeft + 120, kTop + 100));
    ASSERT_TRUE(testdriver::KeyPress('R')); // put down: F is not the tool's
    ASSERT_TRUE(testdriver::KeyPress('F'));
    HWND pin = NewPin({});
    ASSERT_NE(pin, nullptr);
    HidePattern();
    const ScreenGrab grab(RectOf(pin));
    EXPECT_EQ(grab.At(kLeft + 70, kTop + 20), RGB(255, 0, 0));
    EXPECT_EQ(grab.At(kLeft + 20, kTop + 60), RGB(255, 0, 0));
    EXPECT_EQ(grab.At(kLeft + 70, kTop + 60), PatternBehind(70, 60)) << "inside the rectangle";
    EXPECT_EQ(grab.At(kLeft + 150, kTop + 150), PatternBehind(150, 150));
}

TEST_F(Pinning, ADragMovesThePinTheWheelZoomsItSharplyAroundThePointerAndCtrlWheelFadesIt) {
    HWND pin = PinSelection();
    ASSERT_NE(pin, nullptr);
    HidePattern();
    // Away from where the drag starts: a second press there would be a double-click.
    ASSERT_TRUE(testdriver::Click(kLeft + 10, kTop + 10));
    ASSERT_TRUE(Focused(pin)) << "a click gives it the focus";
    ASSERT_TRUE(Drag(kLeft + 50, kTop + 30, kLeft + 150, kTop + 80));
    const RECT moved{kLeft + 99, kTop + 49, kLeft + kWidth + 101, kTop + kHeight + 51};
    ASSERT_TRUE(testdriver::WaitFor([&] { return SameRect(RectOf(pin), moved); }, kTimeoutMs)) << Describe(RectOf(pin));
    EXPECT_EQ(WrongPinPixels(pin, 100, PatternBehind), 0);

    // Ten notches at once: 200 %, the picture's pixel 60,40 still under the pointer.
    const int pointerX = moved.left + 1 + 60, pointerY = moved.top + 1 + 40;
    ASSERT_TRUE(testdriver::MouseMove(pointerX, pointerY));
    ASSERT_TRUE(testdriver::MouseWheel(10 * WHEEL_DELTA));
    ASSERT_TRUE(testdriver::WaitFor([&] { return RectOf(pin).right - RectOf(pin).left == 2 * kWidth + 2; }, kTimeoutMs))
        << Describe(RectOf(pin));
    const RECT zoomed = RectOf(pin);
    EXPECT_EQ(zoomed.bottom - zoomed.top, 2 * kHeight + 2);
    EXPECT_EQ((pointerX - zoomed.left - 1) / 2, 60);
    EXPECT_EQ((pointerY - zoomed.top - 1) / 2, 40);
    EXPECT_EQ(WrongPinPixels(pin, 200, PatternBehind), 0);

    // One notch back: 190 %, the sizes rounded.
    ASSERT_TRUE(testdriver::MouseWheel(-WHEEL_DELTA));
    EXPECT_TRUE(testdriver::WaitFor([&] { return RectOf(pin).right - RectOf(pin).left == 380 + 2; }, kTimeoutMs))
        << Describe(RectOf(pin));
    EXPECT_EQ(RectOf(pin).bottom - RectOf(pin).top, 342 + 2);

    // Ctrl+wheel: two notches down are 80 %; nine more stop at 20 %.
    BYTE alpha = 0;
    DWORD flags = 0;
    auto alphaIs = [&](BYTE expected) {
        return testdriver::WaitFor(
            [&] { return GetLayeredWindowAttributes(pin, nullptr, &alpha, &flags) && alpha == expected; }, kTimeoutMs);
    };
    EXPECT_TRUE(alphaIs(255));
    ASSERT_TRUE(testdriver::KeyDown(VK_CONTROL));
    ASSERT_TRUE(testdriver::MouseWheel(-2 * WHEEL_DELTA));
    EXPECT_TRUE(alphaIs(204)) << int{alpha};
    ASSERT_TRUE(testdriver::MouseWheel(-9 * WHEEL_DELTA));
    EXPECT_TRUE(alphaIs(51)) << int{alpha};
    ASSERT_TRUE(testdriver::KeyUp(VK_CONTROL));
    EXPECT_TRUE(flags & LWA_ALPHA);
    EXPECT_EQ(RectOf(pin).right - RectOf(pin).left, 380 + 2) << "the opacity leaves the size";

    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    EXPECT_TRUE(testdriver::WaitWindowGone(pin, kTimeoutMs)) << "Esc closes the pin that has the focus";
    EXPECT_TRUE(program->IsRunning());
}

TEST_F(Pinning, CtrlCCopiesThePictureADoubleClickClosesOneAndTheMenuClosesAll) {
    HWND first = PinSelection();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(testdriver::EmptyClipboardContents());
    ASSERT_TRUE(testdriver::Click(kLeft + 10, kTop + 10));
    ASSERT_TRUE(Focused(first)) << FocusState(first);
    ASSERT_TRUE(testdriver::KeyCombo({VK_CONTROL}, 'C'));
    // Only looked at, not opened, until it is there: a test holding the clipboard open would make the copy fail.
    ASSERT_TRUE(testdriver::WaitFor([] { return testdriver::ClipboardHasFormat(CF_DIB); }, kTimeoutMs));
    const std::optional<testdriver::Bitmap> copied = testdriver::ReadClipboardBitmap();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->width, kWidth);
    ASSERT_EQ(copied->height, kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = PatternBehind(x, y);
            wrong +=
                copied->At(x, y) != (static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
        }
    EXPECT_EQ(wrong, 0);

    // Two more beside it; a double-click closes the one it hits.
    HWND second = PinSelection(kLeft + 220, kTop, 60, 50);
    ASSERT_NE(second, nullptr);
    HWND third = PinSelection(kLeft + 220, kTop + 100, 60, 50);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(testdriver::Click(kLeft + 240, kTop + 20));
    ASSERT_TRUE(testdriver::Click(kLeft + 240, kTop + 20));
    EXPECT_TRUE(testdriver::WaitWindowGone(second, kTimeoutMs));
    EXPECT_EQ(Pins().size(), 2u);

    // The menu's last item is "Закрыть все".
    ASSERT_TRUE(testdriver::Click(kLeft + 100, kTop + 100, testdriver::MouseButton::Right));
    ASSERT_NE(testdriver::FindTopLevelWindow(L"#32768", L"", kTimeoutMs), nullptr);
    ASSERT_TRUE(testdriver::KeyPress(VK_UP));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    EXPECT_TRUE(testdriver::WaitWindowGone(first, kTimeoutMs));
    EXPECT_TRUE(testdriver::WaitWindowGone(third, kTimeoutMs));
    EXPECT_TRUE(program->IsRunning());
}

// "Сохранить как..." writes the pin's picture where the dialog says, in the type it offers (the settings' format,
// JPEG by default), with the pin's size and pixels, and the pin stays.
TEST_F(Pinning, SaveAsWritesThePinsPictureWhereTheDialogSays) {
    HWND pin = PinSelection();
    ASSERT_NE(pin, nullptr);
    const std::wstring path = userFolder + L"\\pinned.jpg";
    DeleteFileW(path.c_str());
    ASSERT_TRUE(testdriver::Click(kLeft + 100, kTop + 100, testdriver::MouseButton::Right));
    ASSERT_NE(testdriver::FindTopLevelWindow(L"#32768", L"", kTimeoutMs), nullptr);
    // The second item.
    ASSERT_TRUE(testdriver::KeyPress(VK_DOWN));
    ASSERT_TRUE(testdriver::KeyPress(VK_DOWN));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    HWND dialog = testdriver::FindTopLevelWindow(L"#32770", L"", kTimeoutMs, program->Pid());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == dialog; }, kTimeoutMs));
    // The name box has the keys and holds the proposed name: typed over with a whole path, the extension left to
    // the dialog.
    ASSERT_TRUE(testdriver::KeyCombo({VK_CONTROL}, 'A'));
    ASSERT_TRUE(testdriver::TypeText(userFolder + L"\\pinned"));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    ASSERT_TRUE(testdriver::WaitWindowGone(dialog, kTimeoutMs));
    std::optional<Picture> saved;
    ASSERT_TRUE(testdriver::WaitFor([&] { return (saved = LoadPicture(path)).has_value(); }, kTimeoutMs));
    ASSERT_EQ(saved->width, kWidth);
    ASSERT_EQ(saved->height, kHeight);
    // JPEG: near the pin's pixels, not equal; far nearer than to the same pattern a few pixels off.
    long long close = 0, shifted = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            close += ChannelDistance(saved->At(x, y), PatternBehind(x, y));
            shifted += ChannelDistance(saved->At(x, y), PatternBehind(x + 5, y + 3));
        }
    EXPECT_LT(close * 3, shifted) << close / (kWidth * kHeight) << " against " << shifted / (kWidth * kHeight);
    EXPECT_TRUE(IsWindowVisible(pin));
    DeleteFileW(path.c_str());
}

TEST_F(Pinning, TheTrayPinsTheClipboardsPictureAtThePointerAndNothingWithoutOne) {
    StartWithPattern();
    // A 64 x 48 DIB of 24 bits, bottom-up rows as programs put them there.
    constexpr int w = 64, h = 48;
    auto colour = [](int x, int y) { return RGB(x * 4, y * 5, (x + y) % 2 ? 220 : 30); };
    const int rowBytes = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> dib(40 + static_cast<size_t>(rowBytes) * h, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &dib[40 + static_cast<size_t>(h - 1 - y) * rowBytes + static_cast<size_t>(x) * 3];
            p[0] = GetBValue(colour(x, y));
            p[1] = GetGValue(colour(x, y));
            p[2] = GetRValue(colour(x, y));
        }
    ASSERT_TRUE(testdriver::SetClipboardDib(dib));
    ASSERT_TRUE(testdriver::MouseMove(600, 300));
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kPinFromClipboardCommand));
    HWND pin = NewPin({});
    ASSERT_NE(pin, nullptr);
    const RECT at{600, 300, 600 + w + 2, 300 + h + 2};
    EXPECT_TRUE(SameRect(RectOf(pin), at)) << Describe(RectOf(pin));
    EXPECT_NE(GetForegroundWindow(), pin);
    EXPECT_EQ(WrongPinPixels(pin, 100, colour), 0);

    // Text on the clipboard pins nothing.
    ASSERT_TRUE(testdriver::SetClipboardText(L"no picture"));
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kPinFromClipboardCommand));
    ASSERT_TRUE(testdriver::Send(window, WM_NULL).has_value());
    EXPECT_EQ(Pins().size(), 1u);
    ExitWhenIdle();
}
} // namespace
