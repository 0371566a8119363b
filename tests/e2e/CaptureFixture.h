// What the capture tests share: a known pattern in a window on the screen, the settings they store before the
// program starts, the saved pictures they look for and decode, and the fixture that drives one capture.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "TestDriver.h"

namespace e2e {
inline const std::wstring kMainClass = L"TMainForm";
inline const std::wstring kMainCaption = L"Glimmet: программа для создания снимков экрана";
inline const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
inline const std::wstring kPrefix = L"Сохраненное изображение ";
constexpr UINT kHotKeyActionMessage = WM_USER + 12;
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kTimeoutMs = 15000;

// Where the pattern window sits on the screen.
// Below the ready balloon, which covers the top of the screen for some seconds after the program starts.
constexpr int kPatternLeft = 100, kPatternTop = 230, kPatternWidth = 420, kPatternHeight = 300;

// Distinct colours with sharp edges: every pixel of a cut-out can be checked.
inline COLORREF PatternAt(int x, int y) {
    const int r = (x * 7) % 256;
    const int g = (y * 5) % 256;
    const int b = ((x / 10 + y / 10) % 2) ? 200 : 40;
    return RGB(r, g, b);
}

// A topmost window painting the pattern, owned by the test's thread.
class PatternWindow {
public:
    explicit PatternWindow(int left = kPatternLeft, int top = kPatternTop) : left_(left), top_(top) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &PatternWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestPattern";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"pattern",
                               WS_POPUP | WS_VISIBLE, left, top, kPatternWidth, kPatternHeight, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
        UpdateWindow(hwnd);
    }
    ~PatternWindow() { DestroyWindow(hwnd); }
    // True once the screen shows the pattern.
    bool OnScreen() const {
        HDC screen = GetDC(nullptr);
        bool shown = GetPixel(screen, left_ + 13, top_ + 17) == PatternAt(13, 17) &&
                     GetPixel(screen, left_ + 400, top_ + 290) == PatternAt(400, 290);
        ReleaseDC(nullptr, screen);
        return shown;
    }
    int Left() const { return left_; }
    int Top() const { return top_; }
    HWND hwnd;

private:
    int left_, top_;
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_PAINT)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        std::vector<DWORD> pixels(static_cast<size_t>(kPatternWidth) * kPatternHeight);
        for (int y = 0; y < kPatternHeight; ++y)
            for (int x = 0; x < kPatternWidth; ++x) {
                COLORREF c = PatternAt(x, y);
                pixels[static_cast<size_t>(y) * kPatternWidth + x] =
                    (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kPatternWidth;
        info.bmiHeader.biHeight = -kPatternHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, kPatternWidth, kPatternHeight, 0, 0, 0, kPatternHeight, pixels.data(), &info,
                          DIB_RGB_COLORS);
        EndPaint(hwnd, &paint);
        return 0;
    }
};

// Waits for `condition` while the pointer rests at (x, y). X may report an earlier pointer position late and put
// the pointer back there: it is moved again until it stays. Wine may also leave the window without the message of
// the last move while the pointer is where it was sent: unless the condition needs the pointer to rest, every half
// second that it is not met the pointer goes a pixel aside and back, as a user's hand does.
enum class Resting { No, Yes };
template <class Condition>
bool WaitWithPointerAt(int x, int y, Condition condition, DWORD timeoutMs = kTimeoutMs, Resting resting = Resting::No) {
    ULONGLONG nudgeAt = GetTickCount64() + 500;
    return testdriver::WaitFor(
        [&] {
            POINT at{};
            if (GetCursorPos(&at) && (at.x != x || at.y != y) && !testdriver::MouseMove(x, y))
                return false;
            if (condition())
                return true;
            if (resting == Resting::No && GetTickCount64() >= nudgeAt) {
                nudgeAt = GetTickCount64() + 500;
                (void)testdriver::MouseMove(x + 1, y);
                (void)testdriver::MouseMove(x, y);
            }
            return false;
        },
        timeoutMs);
}

// The magnifier below right of a pointer at (x, y) at 96 DPI: its dark box, 122 x 154, 20 pixels off; no darkened
// or plain pattern pixel has its colour (the pattern's blue is 40 or 200, darkened 26 or 130).
constexpr COLORREF kAidBackground = RGB(32, 32, 32);
inline bool MagnifierShowsBelowRightOf(int x, int y) {
    HDC screen = GetDC(nullptr);
    const bool shown = GetPixel(screen, x + 20, y + 20) == kAidBackground &&
                       GetPixel(screen, x + 20 + 121, y + 20 + 153) == kAidBackground;
    ReleaseDC(nullptr, screen);
    return shown;
}

// A tray balloon on the screen: a tooltip window of the system's tray.
inline bool BalloonShowing() {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows())
        if (w.className == L"tooltips_class32" && w.visible)
            return true;
    return false;
}

inline void StoreDword(const std::wstring& name, DWORD value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), REG_DWORD, &value, sizeof value);
}
inline void StoreString(const std::wstring& name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
inline std::optional<DWORD> StoredDword(const std::wstring& name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size))
        return std::nullopt;
    return value;
}

inline std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE);
    return path;
}

// Saved pictures in a folder: names starting with the prefix.
inline std::vector<std::wstring> SavedPictures(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW((folder + L"\\" + kPrefix + L"*").c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    return names;
}

inline void RemovePictures(const std::wstring& folder) {
    for (const std::wstring& name : SavedPictures(folder))
        DeleteFileW((folder + L"\\" + name).c_str());
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

// Decodes a PNG, BMP or JPEG file to RGB.
std::optional<Picture> LoadPicture(const std::wstring& path);

inline int ChannelDistance(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

class Capture : public ProductTest {
protected:
    // Where the pattern goes: the primary monitor here, another one in the multi-monitor tests.
    virtual POINT PatternPlace() const { return POINT{kPatternLeft, kPatternTop}; }

    void SetUp() override {
        ProductTest::SetUp();
        POINT place = PatternPlace();
        pattern = std::make_unique<PatternWindow>(place.x, place.y);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        userFolder = std::wstring(temp) + L"glimmet-e2e-shots";
        CreateDirectoryW(userFolder.c_str(), nullptr);
        RemovePictures(userFolder);
        desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
        RemovePictures(desktop);
        HKEY key;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
        StoreDword(L"CameraSound", 0);
    }
    void TearDown() override {
        if (window)
            testdriver::Post(window, kExitRequestMessage);
        ProductTest::TearDown();
        pattern.reset();
        RemovePictures(userFolder);
        RemoveDirectoryW(userFolder.c_str());
        RemovePictures(desktop);
    }

    void StartWithPattern() {
        ASSERT_TRUE(testdriver::WaitFor([this] { return pattern->OnScreen(); }, 5000));
        program = &StartGlimmet();
        window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kTimeoutMs, program->Pid());
        ASSERT_NE(window, nullptr);
    }

    // Asks for a region capture as the hotkey would, and waits until the darkened overlay is on the screen, so
    // that the mouse input that follows reaches it.
    // A request within the second after the last capture is dropped, so it is asked again, but only while no overlay
    // shows: a request to a showing one ends it.
    HWND OpenOverlay() {
        HWND overlay = nullptr;
        auto shownOverlay = [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"TScreenCroper" && w.visible)
                    overlay = w.hwnd;
            return overlay != nullptr;
        };
        for (int attempt = 0; attempt < 8 && !overlay; ++attempt) {
            testdriver::Post(window, kHotKeyActionMessage, 0, 0);
            testdriver::WaitFor(shownOverlay, 1500);
        }
        if (!overlay || !testdriver::WaitFor([&] { return DarkenedPatternOnScreen(); }, kTimeoutMs))
            return nullptr;
        return overlay;
    }

    bool DarkenedPatternOnScreen() const {
        HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, pattern->Left() + 13, pattern->Top() + 17);
        ReleaseDC(nullptr, screen);
        const COLORREF original = PatternAt(13, 17);
        auto dark = [](int v) { return (v * (255 - 89) + 127) / 255; };
        return ChannelDistance(
                   shown, RGB(dark(GetRValue(original)), dark(GetGValue(original)), dark(GetBValue(original)))) <= 1;
    }

    static bool Drag(int fromX, int fromY, int toX, int toY) { return testdriver::Drag(fromX, fromY, toX, toY); }

    static bool WaitForConfirmPanel(HWND overlay) {
        return testdriver::WaitFor(
            [&] {
                HWND panel = FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr);
                return panel && IsWindowVisible(panel);
            },
            kTimeoutMs);
    }

    // A selection dragged on the overlay and confirmed with Enter (the panel's "ОК" has the focus).
    static bool DragAndConfirm(HWND overlay, int fromX, int fromY, int toX, int toY) {
        return Drag(fromX, fromY, toX, toY) && WaitForConfirmPanel(overlay) && testdriver::KeyPress(VK_RETURN);
    }

    // The one picture stored into the folder, decoded.
    std::optional<Picture> StoredPicture(const std::wstring& folder) {
        const std::optional<std::wstring> name = WaitForPicture(folder);
        if (!name)
            return std::nullopt;
        return LoadPicture(folder + L"\\" + *name);
    }

    // Waits for exactly one saved picture in the folder, written completely (it decodes).
    std::optional<std::wstring> WaitForPicture(const std::wstring& folder) {
        std::optional<std::wstring> name;
        testdriver::WaitFor(
            [&] {
                std::vector<std::wstring> names = SavedPictures(folder);
                if (names.size() == 1 && LoadPicture(folder + L"\\" + names[0]))
                    name = names[0];
                return name.has_value();
            },
            kTimeoutMs);
        return name;
    }

    // Ends the program as the exit request does; it ends only once no capture is on its stack.
    void ExitWhenIdle() {
        ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
        ASSERT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
    }
    // Proves that nothing was or will be stored: the program ends only once no capture is on its stack (a picture
    // being written is finished first), so a store that was going to come has come by the time it exits.
    void ExitAndExpectNoPicture(const std::vector<std::wstring>& folders) {
        ExitWhenIdle();
        for (const std::wstring& folder : folders)
            EXPECT_TRUE(SavedPictures(folder).empty()) << "stored into " << testing::PrintToString(folder);
    }
    void ExitAndExpectNoPicture() { ExitAndExpectNoPicture({desktop, userFolder}); }

    // The box of a save the folder refused: it names the folder, then the system's reason, then where the picture
    // is; answered, and the picture on the desktop is checked (decoded, 100 x 100) and removed.
    void ExpectRefusedSaveKeptOnTheDesktop(const std::wstring& folder) {
        HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка сохранения изображения", kTimeoutMs, program->Pid());
        ASSERT_NE(box, nullptr);
        const std::wstring text = testdriver::MessageBoxText(box);
        const std::wstring head = L"Не удалось сохранить изображение в папку\r\n" + folder + L"\r\n";
        const std::wstring tail = L"\r\nИзображение сохранено на рабочем столе";
        EXPECT_EQ(text.substr(0, head.size()), head) << std::string(text.begin(), text.end());
        ASSERT_GT(text.size(), head.size() + tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        ASSERT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
        std::optional<Picture> picture = StoredPicture(desktop);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 100);
        RemovePictures(desktop);
    }

    std::unique_ptr<PatternWindow> pattern;
    std::wstring userFolder;
    std::wstring desktop;
    testdriver::ChildProcess* program = nullptr;
    HWND window = nullptr;
};
} // namespace e2e
