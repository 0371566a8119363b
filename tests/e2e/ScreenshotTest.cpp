// Pictures of every window of the shipped program at the session's scale, for the README (`make screenshots`
// writes them into docs/images; here they go to a temporary folder, so that `make test` shows they can still be
// taken): the tray menu and its settings submenu, the overlay with a selection and its panel, the result window after
// an upload, the history window with two entries, the about window, a pin and the hotkey editor. Each picture is the
// window's rectangle of the screen, taken once it has stopped changing; a 24-bit BMP that the make target turns into
// PNG.
// Test fixtures: glimmet_service (the harness starts it before these tests run)
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UploadFixture.h"

namespace {
using namespace e2e;
constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr WPARAM kOpenHistoryCommand = 101;
constexpr WPARAM kSetHotKeyCommand = 103;
constexpr WPARAM kAboutCommand = 113;

std::vector<std::uint8_t> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a BMP file stores its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool WriteBmp(const std::wstring& path, const RECT& area, const std::vector<std::uint8_t>& pixels) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    // Opaque: the screen's fourth byte means nothing.
    std::vector<std::uint8_t> opaque = pixels;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    out.write(reinterpret_cast<const char*>(opaque.data()), static_cast<std::streamsize>(opaque.size()));
    return static_cast<bool>(out);
}

class Screenshots : public Upload {
protected:
    void SetUp() override {
        Upload::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* given = std::getenv("GLIMMET_SCREENSHOT_DIR");
        if (given && *given) {
            folder = std::wstring(given, given + std::strlen(given));
        } else {
            wchar_t tempPath[MAX_PATH];
            GetTempPathW(MAX_PATH, tempPath);
            folder = std::wstring(tempPath) + L"glimmet-screenshots";
        }
        CreateDirectoryW(folder.c_str(), nullptr);
    }

    // The area once two grabs a moment apart are the same (painting and fading done), written as NAME.bmp.
    void Shot(RECT area, const wchar_t* name) {
        SCOPED_TRACE(testing::Message() << "picture " << Narrow(name));
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        IntersectRect(&area, &area, &screen);
        ASSERT_FALSE(IsRectEmpty(&area));
        std::vector<std::uint8_t> last = ScreenPixels(area);
        std::vector<std::uint8_t> now;
        const bool still = testdriver::WaitFor(
            [&] {
                testdriver::PumpMessages(150);
                now = ScreenPixels(area);
                const bool same = now == last;
                last = now;
                return same;
            },
            e2e::kTimeoutMs);
        EXPECT_TRUE(still) << "the picture kept changing";
        ASSERT_TRUE(WriteBmp(folder + L"\\" + name + L".bmp", area, now));
    }
    void ShotOf(HWND shown, const wchar_t* name) {
        ASSERT_NE(shown, nullptr) << Narrow(name);
        RECT area{};
        GetWindowRect(shown, &area);
        Shot(area, name);
    }
    void CloseViewer() {
        HWND viewer = Viewer();
        ASSERT_NE(viewer, nullptr);
        RECT shown{};
        GetWindowRect(viewer, &shown);
        testdriver::Post(viewer, WM_CLOSE);
        ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(viewer); }, e2e::kTimeoutMs));
        // Until the screen shows the pattern again where the window was, the next selection would hold it.
        const int x = std::max(pattern->Left(), static_cast<int>(shown.left)) + 5;
        const int y = std::max(pattern->Top(), static_cast<int>(shown.top)) + 5;
        if (x < pattern->Left() + kPatternWidth && y < pattern->Top() + kPatternHeight) {
            ASSERT_TRUE(testdriver::WaitFor(
                [&] {
                    HDC screen = GetDC(nullptr);
                    const COLORREF now = GetPixel(screen, x, y);
                    ReleaseDC(nullptr, screen);
                    return now == PatternAt(x - pattern->Left(), y - pattern->Top());
                },
                e2e::kTimeoutMs));
        }
    }

    std::wstring folder;
};

TEST_F(Screenshots, EveryWindowOfTheProgram) {
    Start();
    ASSERT_NE(window, nullptr);
    // The start's balloon would sit in the pictures.
    ASSERT_TRUE(testdriver::WaitFor([] { return !BalloonShowing(); }, 30000));

    ASSERT_TRUE(testdriver::MouseMove(pattern->Left() + 300, pattern->Top() + 200));
    ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
    HWND menu = ShownWindow(L"#32768");
    ShotOf(menu, L"tray-menu");
    // "Настройки программы" is the sixth item from the bottom; its submenu opens beside the menu.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(testdriver::KeyPress(VK_UP));
    ASSERT_TRUE(testdriver::KeyPress(VK_RIGHT));
    std::vector<HWND> menus;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] {
            menus.clear();
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"#32768" && w.visible)
                    menus.push_back(w.hwnd);
            return menus.size() == 2;
        },
        e2e::kTimeoutMs));
    RECT both{};
    for (HWND shown : menus) {
        RECT area{};
        GetWindowRect(shown, &area);
        UnionRect(&both, &both, &area);
    }
    Shot(both, L"settings-menu");
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(testdriver::WaitWindowGone(menu, e2e::kTimeoutMs));

    HWND overlay = OpenOverlayBelowTheBalloon();
    ASSERT_NE(overlay, nullptr);
    const RECT selection{pattern->Left() + 50, pattern->Top() + 40, pattern->Left() + 250, pattern->Top() + 220};
    ASSERT_TRUE(Drag(selection.left, selection.top, selection.right, selection.bottom));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    RECT panel{}, tools{};
    GetWindowRect(FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr), &panel);
    GetWindowRect(FindWindowExW(overlay, nullptr, L"GlimmetDrawingToolBar", nullptr), &tools);
    RECT around{};
    UnionRect(&around, &selection, &panel);
    UnionRect(&around, &around, &tools);
    const int room = MulDiv(40, static_cast<int>(GetDpiForWindow(overlay)), 96);
    InflateRect(&around, room, room);
    Shot(around, L"overlay");
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));

    ShotOf(Viewer(), L"result-window");
    CloseViewer();
    CaptureSelection(); // a second entry for the history
    CloseViewer();

    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kOpenHistoryCommand));
    HWND history = ShownWindow(L"THistoryForm");
    ShotOf(history, L"history");
    testdriver::Post(history, WM_CLOSE);

    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kAboutCommand));
    HWND about = ShownWindow(L"TAboutForm");
    ShotOf(about, L"about");
    testdriver::Post(about, WM_CLOSE);

    // A pin of the selection with a rectangle drawn on it, with the pattern around it.
    overlay = OpenOverlayBelowTheBalloon();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(selection.left, selection.top, selection.right, selection.bottom));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress('R'));
    ASSERT_TRUE(Drag(selection.left + 30, selection.top + 30, selection.right - 30, selection.bottom - 60));
    ASSERT_TRUE(testdriver::KeyPress('F'));
    HWND pin = ShownWindow(L"GlimmetPin");
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, e2e::kTimeoutMs));
    // Dragged off to the right, half over the pattern's edge.
    const int dx = kPatternWidth - 120;
    ASSERT_TRUE(Drag(selection.left + 10, selection.top + 10, selection.left + 10 + dx, selection.top + 10));
    RECT pinned{};
    ASSERT_TRUE(testdriver::WaitFor(
        [&] { return GetWindowRect(pin, &pinned) && pinned.left == selection.left - 1 + dx; }, e2e::kTimeoutMs));
    InflateRect(&pinned, room, room);
    Shot(pinned, L"pin");
    testdriver::Post(pin, WM_CLOSE);
    ASSERT_TRUE(testdriver::WaitWindowGone(pin, e2e::kTimeoutMs));

    // Last: the editor is modal and the end of the test closes the program with it.
    ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kSetHotKeyCommand));
    ShotOf(ShownWindow(L"THotKeyEditForm"), L"hotkey-editor");
}
} // namespace
