// The test driver itself, under Wine: every other Windows test trusts what it finds, reads and sends.
#include "TestDriver.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace testdriver;

namespace {

constexpr DWORD kDeadline = 5000;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// A top-level window owned by the test, destroyed when it goes out of scope.
class TestWindow {
public:
    TestWindow(const wchar_t* className, const wchar_t* caption, RECT r, DWORD exStyle = 0,
               WNDPROC proc = DefWindowProcW) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (!GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) {
            wc.lpfnWndProc = proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = className;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            RegisterClassExW(&wc);
        }
        hwnd_ = CreateWindowExW(exStyle, className, caption, WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        PumpMessages(0);
    }
    ~TestWindow() { DestroyWindow(hwnd_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// ---- Windows --------------------------------------------------------------------------------------------------------

TEST(WindowLookup, FindsAWindowByClassCaptionAndProcessAndListsIt) {
    const RECT where{40, 50, 240, 150};
    TestWindow window(L"DriverTestFindMe", L"Найди меня", where);
    ASSERT_NE(window.hwnd(), nullptr);
    const DWORD self = GetCurrentProcessId();

    struct Case {
        const wchar_t* className;
        const wchar_t* caption;
        DWORD pid;
        bool found;
    };
    const Case cases[] = {
        {L"DriverTestFindMe", L"", 0, true},
        {L"", L"Найди меня", 0, true},
        {L"DriverTestFindMe", L"Найди меня", self, true},
        {L"DriverTestFindMe", L"Найди", 0, false},
        {L"DriverTestFindYou", L"", 0, false},
        {L"DriverTestFindMe", L"", self + 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.className) + L"|" + c.caption) + " pid " + std::to_string(c.pid));
        EXPECT_EQ(FindTopLevelWindow(c.className, c.caption, c.found ? kDeadline : 50, c.pid),
                  c.found ? window.hwnd() : nullptr);
    }

    const auto windows = ListTopLevelWindows(self);
    const auto it =
        std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.hwnd == window.hwnd(); });
    ASSERT_NE(it, windows.end());
    EXPECT_EQ(it->className, L"DriverTestFindMe");
    EXPECT_EQ(it->caption, L"Найди меня");
    EXPECT_EQ(it->pid, self);
    EXPECT_TRUE(it->visible);
    EXPECT_TRUE(EqualRect(&it->rect, &where));
}

TEST(MessageBoxes, BoxOnAnotherThreadIsFoundReadAndAnsweredThroughItsButton) {
    struct Case {
        UINT type;
        int press;
        int absent;
    };
    const Case cases[] = {
        {MB_OK, IDOK, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO, IDOK},
        {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, IDYES},
    };
    const std::wstring text = L"Изображение загружено.\nSecond line";
    for (const Case& c : cases) {
        const std::wstring caption = L"Driver test " + std::to_wstring(c.type);
        SCOPED_TRACE(Narrow(caption));
        // The thread owns what it uses: if the box never shows, the thread is left behind when the test returns.
        auto answer = std::make_shared<std::atomic<int>>(0);
        std::thread box([answer, text, caption, type = c.type] {
            *answer = MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
        });

        HWND found = FindMessageBox(caption, kDeadline, GetCurrentProcessId());
        if (found == nullptr) {
            box.detach();
            FAIL() << "no message box appeared";
        }
        EXPECT_EQ(MessageBoxText(found), text);
        EXPECT_FALSE(PressButton(found, c.absent));
        EXPECT_TRUE(PressButton(found, c.press));
        EXPECT_TRUE(WaitWindowGone(found, kDeadline));
        box.join();
        EXPECT_EQ(*answer, c.press);
    }
}

// ---- Clipboard ------------------------------------------------------------------------------------------------------

TEST(Clipboard, TextRoundTripsAndAnEmptiedClipboardHasNone) {
    for (const std::wstring& text : {std::wstring(), std::wstring(L"https://example.test/file/abc123"),
                                     std::wstring(L"Снимок 漢字"), std::wstring(L"two\r\nlines")}) {
        SCOPED_TRACE(Narrow(text));
        ASSERT_TRUE(SetClipboardText(text));
        EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(text));
    }
    ASSERT_TRUE(EmptyClipboardContents());
    EXPECT_EQ(ReadClipboardText(), std::nullopt);
    EXPECT_FALSE(ReadClipboardBitmap().has_value());
}

// 5x3 pixels, odd width so that 24-bit rows carry padding; every pixel differs in every channel.
std::vector<std::uint32_t> Pattern() {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            pixels.push_back(((40 * x + 10) << 16) | ((70 * y + 20) << 8) | (250 - 12 * x - 50 * y));
        }
    }
    return pixels;
}
constexpr int kWidth = 5;
constexpr int kHeight = 3;

enum class Layout { BottomUp24, BottomUp32, TopDown32Bitfields };

// A packed DIB as CF_DIB holds it; bitfields put the masks in an unusual order (blue high) to prove they are read.
std::vector<unsigned char> PackedDib(Layout layout) {
    const bool bitfields = layout == Layout::TopDown32Bitfields;
    const int bits = layout == Layout::BottomUp24 ? 24 : 32;
    const size_t stride = (kWidth * bits + 31) / 32 * 4;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kWidth;
    h.biHeight = layout == Layout::TopDown32Bitfields ? -kHeight : kHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    const std::uint32_t masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red, green, blue
    std::vector<unsigned char> dib(sizeof h + (bitfields ? sizeof masks : 0) + stride * kHeight);
    std::memcpy(dib.data(), &h, sizeof h);
    if (bitfields) {
        std::memcpy(dib.data() + sizeof h, masks, sizeof masks);
    }
    unsigned char* rows = dib.data() + dib.size() - stride * kHeight;
    const auto pixels = Pattern();
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = rows + stride * static_cast<size_t>(h.biHeight > 0 ? kHeight - 1 - y : y);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = pixels[static_cast<size_t>(y * kWidth + x)];
            const unsigned char r = static_cast<unsigned char>(p >> 16), g = static_cast<unsigned char>(p >> 8),
                                b = static_cast<unsigned char>(p);
            unsigned char* out = row + static_cast<size_t>(x * bits / 8);
            if (bitfields) {
                out[0] = r, out[1] = g, out[2] = b, out[3] = 0;
            } else {
                out[0] = b, out[1] = g, out[2] = r;
            }
        }
    }
    return dib;
}

bool PutDib(const std::vector<unsigned char>& dib) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(memory), dib.data(), dib.size());
    GlobalUnlock(memory);
    const bool ok = OpenClipboard(nullptr) && EmptyClipboard() && SetClipboardData(CF_DIB, memory) != nullptr;
    CloseClipboard();
    return ok;
}

// A device-dependent bitmap, from which the clipboard synthesizes CF_DIB itself.
bool PutDdb() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    const auto pixels = Pattern();
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    const bool drawn = SetDIBits(screen, bitmap, 0, kHeight, pixels.data(), &bi, DIB_RGB_COLORS) == kHeight;
    ReleaseDC(nullptr, screen);
    const bool ok = drawn && OpenClipboard(nullptr) && EmptyClipboard() && SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    if (!ok) {
        DeleteObject(bitmap);
    }
    return ok;
}

TEST(Clipboard, BitmapReadsBackWithItsSizeAndPixelsInEveryLayout) {
    struct Case {
        const char* name;
        bool (*put)();
    };
    const Case cases[] = {
        {"CF_BITMAP (synthesized CF_DIB)", [] { return PutDdb(); }},
        {"CF_DIB 24-bit bottom-up", [] { return PutDib(PackedDib(Layout::BottomUp24)); }},
        {"CF_DIB 32-bit bottom-up", [] { return PutDib(PackedDib(Layout::BottomUp32)); }},
        {"CF_DIB 32-bit top-down bitfields", [] { return PutDib(PackedDib(Layout::TopDown32Bitfields)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.put());
        const auto bitmap = ReadClipboardBitmap();
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ(bitmap->width, kWidth);
        EXPECT_EQ(bitmap->height, kHeight);
        EXPECT_EQ(bitmap->pixels, Pattern());
    }
}

// ---- Input ----------------------------------------------------------------------------------------------------------

struct KeyRecord {
    DWORD vk;
    bool up;
    bool injected;
    bool extended;
    bool controlDown;
};
std::vector<KeyRecord> g_keys;

LRESULT CALLBACK RecordKey(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        g_keys.push_back({k->vkCode, (k->flags & LLKHF_UP) != 0, (k->flags & LLKHF_INJECTED) != 0,
                          (k->flags & LLKHF_EXTENDED) != 0, (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class KeyboardHook : public ::testing::Test {
protected:
    void SetUp() override {
        g_keys.clear();
        hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, RecordKey, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook_, nullptr);
    }
    void TearDown() override { UnhookWindowsHookEx(hook_); }

    // The hook runs on this thread, so waiting must pump its messages (WaitFor does).
    bool WaitForKeys(size_t count) {
        return WaitFor([&] { return g_keys.size() >= count; }, kDeadline);
    }

    HHOOK hook_ = nullptr;
};

TEST_F(KeyboardHook, InjectedKeyArrivesDownThenUpFlaggedInjectedAndExtendedWhereItShould) {
    for (WORD vk : {WORD{VK_SNAPSHOT}, WORD{'A'}, WORD{VK_RCONTROL}, WORD{VK_LEFT}, WORD{VK_F5}}) {
        SCOPED_TRACE(vk);
        g_keys.clear();
        ASSERT_TRUE(KeyPress(vk));
        ASSERT_TRUE(WaitForKeys(2));
        ASSERT_EQ(g_keys.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(g_keys[i].vk, vk);
            EXPECT_EQ(g_keys[i].up, i == 1);
            EXPECT_TRUE(g_keys[i].injected);
            EXPECT_EQ(g_keys[i].extended, IsExtendedKey(vk));
        }
    }
}

TEST_F(KeyboardHook, ComboHoldsTheModifierAroundTheKey) {
    ASSERT_TRUE(KeyCombo({VK_LCONTROL}, VK_SNAPSHOT));
    ASSERT_TRUE(WaitForKeys(4));
    ASSERT_EQ(g_keys.size(), 4u);
    const DWORD order[] = {VK_LCONTROL, VK_SNAPSHOT, VK_SNAPSHOT, VK_LCONTROL};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_keys[i].vk, order[i]);
        EXPECT_EQ(g_keys[i].up, i >= 2);
    }
    // What a hotkey handler asks while PrintScreen's own event is being delivered.
    EXPECT_TRUE(g_keys[1].controlDown);
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

TEST(Keyboard, TypedTextReachesTheFocusedEditControl) {
    TestWindow frame(L"DriverTestTypingFrame", L"typing", {100, 100, 500, 200});
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 300, 30, frame.hwnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetForegroundWindow(frame.hwnd());
    SetFocus(edit);
    ASSERT_TRUE(WaitFor([&] { return GetFocus() == edit; }, kDeadline));

    const std::wstring text = L"Комментарий: 1 + 1 = 2";
    ASSERT_TRUE(TypeText(text));
    EXPECT_TRUE(WaitFor([&] { return CaptionOf(edit) == text; }, kDeadline)) << Narrow(CaptionOf(edit));
}

struct MouseRecord {
    UINT message;
    POINT at;
};
std::vector<MouseRecord> g_mouse;

LRESULT CALLBACK RecordMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        g_mouse.push_back({message, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}});
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::vector<MouseRecord> Buttons() {
    std::vector<MouseRecord> buttons;
    std::copy_if(g_mouse.begin(), g_mouse.end(), std::back_inserter(buttons),
                 [](const MouseRecord& r) { return r.message != WM_MOUSEMOVE; });
    return buttons;
}

// A full-screen topmost popup, as the capture overlay is: its client coordinates are screen coordinates.
TEST(Mouse, ClicksAndDragsLandOnTheTargetPixels) {
    const RECT desktop = VirtualDesktop();
    TestWindow overlay(L"DriverTestOverlay", L"", desktop, WS_EX_TOPMOST, RecordMouse);
    ASSERT_NE(overlay.hwnd(), nullptr);

    struct Case {
        POINT at;
        MouseButton button;
        UINT down;
        UINT up;
    };
    const Case cases[] = {
        {{desktop.left, desktop.top}, MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {{desktop.right - 1, desktop.bottom - 1}, MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {{123, 457}, MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {{641, 17}, MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        g_mouse.clear();
        ASSERT_TRUE(Click(c.at.x, c.at.y, c.button));
        ASSERT_TRUE(WaitFor([] { return Buttons().size() >= 2; }, kDeadline));
        const auto buttons = Buttons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].message, c.down);
        EXPECT_EQ(buttons[1].message, c.up);
        for (const MouseRecord& r : buttons) {
            EXPECT_EQ(r.at.x, c.at.x - desktop.left);
            EXPECT_EQ(r.at.y, c.at.y - desktop.top);
        }
    }

    g_mouse.clear();
    ASSERT_TRUE(Drag(100, 120, 300, 220));
    ASSERT_TRUE(WaitFor([] { return Buttons().size() >= 2; }, kDeadline));
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].message, UINT{WM_LBUTTONDOWN});
    EXPECT_EQ(buttons[0].at.x, 100);
    EXPECT_EQ(buttons[0].at.y, 120);
    EXPECT_EQ(buttons[1].message, UINT{WM_LBUTTONUP});
    EXPECT_EQ(buttons[1].at.x, 300);
    EXPECT_EQ(buttons[1].at.y, 220);
    const auto moves = std::count_if(g_mouse.begin(), g_mouse.end(), [](const MouseRecord& r) {
        return r.message == WM_MOUSEMOVE && r.at.x > 100 && r.at.x < 300;
    });
    EXPECT_GE(moves, 1);
}

// ---- Child processes ------------------------------------------------------------------------------------------------

TEST(ChildProcess, CommandLineGivesBackEveryArgumentThroughCommandLineToArgvW) {
    const std::vector<std::wstring> args = {L"plain",         L"",           L"with space",
                                            L"quote\"inside", L"trailing\\", L"C:\\dir with space\\",
                                            L"\\\\\"x\\\"",   L"tab\there",  L"Кириллица"};
    const std::wstring exe = L"C:\\Program Files\\Glimmet\\Glimmet.exe";
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(BuildCommandLine(exe, args).c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    std::vector<std::wstring> back(argv, argv + argc);
    LocalFree(argv);
    ASSERT_EQ(back.size(), args.size() + 1);
    EXPECT_EQ(back[0], exe);
    EXPECT_EQ(std::vector<std::wstring>(back.begin() + 1, back.end()), args);
}

TEST(ChildProcess, GivesTheExitCodeOfAProgramThatEnds) {
    TestWindow target(L"DriverTestChildTarget", L"target", {10, 10, 60, 60});
    struct Case {
        std::vector<std::wstring> args;
        DWORD exitCode;
    };
    const Case cases[] = {
        {{L"find-window", L"DriverTestChildTarget", L"-", L"5000"}, 0},
        {{L"find-window", L"DriverTestNoSuchClass", L"-", L"0"}, 1},
        {{L"no-such-command"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.args[0] + L" " + (c.args.size() > 1 ? c.args[1] : L"")));
        ChildProcess child;
        ASSERT_TRUE(child.Start(BesideThisExe(L"gdriver.exe"), c.args));
        EXPECT_NE(child.Pid(), 0u);
        EXPECT_EQ(child.WaitForExit(kDeadline), std::optional<DWORD>(c.exitCode));
        EXPECT_FALSE(child.IsRunning());
    }
}

TEST(ChildProcess, DestructorEndsAChildThatStillRuns) {
    HANDLE watch = nullptr;
    {
        ChildProcess child;
        ASSERT_TRUE(
            child.Start(BesideThisExe(L"gdriver.exe"), {L"find-window", L"DriverTestNoSuchClass", L"-", L"60000"}));
        ASSERT_TRUE(
            DuplicateHandle(GetCurrentProcess(), child.Handle(), GetCurrentProcess(), &watch, SYNCHRONIZE, FALSE, 0));
        EXPECT_TRUE(child.IsRunning());
        EXPECT_FALSE(child.WaitForExit(100).has_value());
    }
    EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_OBJECT_0);
    CloseHandle(watch);
}

} // namespace
