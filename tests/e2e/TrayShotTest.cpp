// The tray menu's own shot: the desktop freezes only once the menu has gone from the screen.
#include "CaptureFixture.h"

using namespace e2e;

namespace {
constexpr UINT kTrayIconMessage = WM_APP + 1;

std::optional<RECT> ShownMenu(DWORD pid) {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(pid))
        if (w.className == L"#32768" && w.visible)
            return w.rect;
    return std::nullopt;
}
} // namespace

TEST_F(Capture, TrayMenuShotNeverHasTheMenuInThePicture) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1); // PNG: the pixels as they were
    // The menu opens up and to the left of the pointer, over the pattern, which has to repaint once it closes.
    const int pointerX = kPatternLeft + kPatternWidth - 10, pointerY = kPatternTop + kPatternHeight - 10;
    ASSERT_TRUE(testdriver::MouseMove(pointerX, pointerY));
    StartWithPattern();
    ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
    std::optional<RECT> menu;
    ASSERT_TRUE(testdriver::WaitFor([&] { return (menu = ShownMenu(program->Pid())).has_value(); }, kTimeoutMs));
    // Its first item, "Сделать снимок экрана", chosen with the keyboard.
    ASSERT_TRUE(testdriver::KeyPress(VK_DOWN));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    HWND overlay = nullptr;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] {
            overlay = nullptr;
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"TScreenCroper" && w.visible)
                    overlay = w.hwnd;
            return overlay != nullptr;
        },
        kTimeoutMs));
    // A click without a drag, then confirm: the whole frozen desktop.
    ASSERT_TRUE(testdriver::Click(700, 600));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    // Where the menu stood over the pattern, the picture shows the pattern.
    const RECT vd = testdriver::VirtualDesktop();
    int wrong = 0, checked = 0;
    for (int y = std::max<int>(menu->top, kPatternTop); y < std::min<int>(menu->bottom, kPatternTop + kPatternHeight);
         y += 3)
        for (int x = std::max<int>(menu->left, kPatternLeft);
             x < std::min<int>(menu->right, kPatternLeft + kPatternWidth); x += 3) {
            ++checked;
            if (picture->At(x - vd.left, y - vd.top) != PatternAt(x - kPatternLeft, y - kPatternTop))
                ++wrong;
        }
    ASSERT_GT(checked, 100);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels where the menu stood";
}
