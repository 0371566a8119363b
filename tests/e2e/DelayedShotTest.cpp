// The tray's delayed shot in the shipped program: a countdown near the notification area, then the overlay; Esc or
// PrintScreen during the countdown call it off.
#include "CaptureFixture.h"

using namespace e2e;

namespace {
constexpr WORD kDelayedShotCommand = 115;

bool OverlayVisible(DWORD pid) {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
        if (w.className == L"TScreenCroper" && w.visible)
            return true;
    return false;
}

std::optional<RECT> VisibleCountdown(DWORD pid) {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
        if (w.className == L"GlimmetCaptureCountdown" && w.visible)
            return w.rect;
    return std::nullopt;
}
// The square the digit is centred in, at 96 DPI; the hint's line lies below it.
constexpr int kCountdownSquare = 56;

// The rows below `from` (window coordinates) that hold a pixel of the program's text colour or near it.
int InkRows(const RECT& window, int from) {
    HDC screen = GetDC(nullptr);
    int rows = 0;
    for (int y = window.top + from; y < window.bottom - 1; ++y) {
        bool ink = false;
        for (int x = window.left + 1; x < window.right - 1 && !ink; ++x)
            ink = ChannelDistance(GetPixel(screen, x, y), RGB(68, 68, 68)) < 60;
        rows += ink ? 1 : 0;
    }
    ReleaseDC(nullptr, screen);
    return rows;
}
} // namespace

TEST_F(Capture, DelayedShotOpensTheOverlayAfterTheCountdownWhichIsNotInThePicture) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StoreDword(L"CaptureDelay", 3);
    StartWithPattern();
    const ULONGLONG asked = GetTickCount64();
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kDelayedShotCommand));
    std::optional<RECT> countdown;
    ASSERT_TRUE(testdriver::WaitFor([&] { return (countdown = VisibleCountdown(program->Pid())).has_value(); }, 2000));
    EXPECT_FALSE(OverlayVisible(program->Pid()));
    // Under its digit it says how to call it off: a line of text in the lower part.
    HWND countdownWindow = testdriver::FindTopLevelWindow(L"GlimmetCaptureCountdown", L"", 2000, program->Pid());
    ASSERT_NE(countdownWindow, nullptr);
    wchar_t text[64] = {};
    GetWindowTextW(countdownWindow, text, 64);
    EXPECT_EQ(std::wstring(text), L"Esc — отмена");
    EXPECT_TRUE(testdriver::WaitFor([&] { return InkRows(*countdown, kCountdownSquare) > 3; }, 2000))
        << "no hint under the digit";
    ASSERT_TRUE(testdriver::WaitFor([&] { return OverlayVisible(program->Pid()); }, 8000));
    EXPECT_GE(GetTickCount64() - asked, 3000u);
    EXPECT_FALSE(VisibleCountdown(program->Pid()));
    HWND overlay = testdriver::FindTopLevelWindow(L"TScreenCroper", L"", kTimeoutMs, program->Pid());
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return DarkenedPatternOnScreen(); }, kTimeoutMs));
    // A click without a drag, then confirm: the whole frozen desktop.
    ASSERT_TRUE(testdriver::Click(700, 600));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(picture->At(kPatternLeft + 5, kPatternTop + 6), PatternAt(5, 6));
    // Where the countdown stood, the picture shows what lay below it: here the black desktop.
    const RECT vd = testdriver::VirtualDesktop();
    EXPECT_EQ(picture->At(countdown->left + 3 - vd.left, countdown->top + 3 - vd.top), RGB(0, 0, 0));
}

TEST_F(Capture, EscOrPrintScreenDuringTheCountdownStoresNothing) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StoreDword(L"CaptureDelay", 3);
    StartWithPattern();
    for (WORD key : {WORD{VK_ESCAPE}, WORD{VK_SNAPSHOT}}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kDelayedShotCommand));
        ASSERT_TRUE(testdriver::WaitFor([&] { return VisibleCountdown(program->Pid()).has_value(); }, 2000));
        ASSERT_TRUE(testdriver::KeyPress(key));
        ASSERT_TRUE(testdriver::WaitFor([&] { return !VisibleCountdown(program->Pid()); }, 2000));
        // A second countdown, started after the first was called off, ends after the first would have. Had the first
        // gone on, its overlay would have come while the second still counted, and the second's end would have
        // stored that overlay's desktop.
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kDelayedShotCommand));
        ASSERT_TRUE(testdriver::WaitFor([&] { return VisibleCountdown(program->Pid()).has_value(); }, 2000));
        ASSERT_TRUE(testdriver::WaitFor(
            [&] { return OverlayVisible(program->Pid()) || !SavedPictures(desktop).empty(); }, 8000));
        EXPECT_FALSE(VisibleCountdown(program->Pid())) << "an overlay came while the second countdown still ran";
        EXPECT_TRUE(SavedPictures(desktop).empty());
        ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
        ASSERT_TRUE(testdriver::WaitFor([&] { return !OverlayVisible(program->Pid()); }, kTimeoutMs));
    }
    ExitAndExpectNoPicture();
}
