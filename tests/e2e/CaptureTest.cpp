// Region and window captures of the shipped program: a known pattern on screen, a selection drawn with real mouse
// input, and the stored picture decoded back.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "E2eSupport.h"
#include "TestDriver.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {
const std::wstring kMainClass = L"TMainForm";
const std::wstring kMainCaption = L"Glimmet: программа для создания снимков экрана";
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
const std::wstring kPrefix = L"Сохраненное изображение ";
constexpr UINT kHotKeyActionMessage = WM_USER + 12;
constexpr UINT kExitRequestMessage = WM_USER + 11;
constexpr DWORD kTimeoutMs = 15000;

// Where the pattern window sits on the screen.
constexpr int kPatternLeft = 100, kPatternTop = 80, kPatternWidth = 420, kPatternHeight = 300;

// Distinct colours with sharp edges: every pixel of a cut-out can be checked.
COLORREF PatternAt(int x, int y) {
    const int r = (x * 7) % 256;
    const int g = (y * 5) % 256;
    const int b = ((x / 10 + y / 10) % 2) ? 200 : 40;
    return RGB(r, g, b);
}

// A topmost window painting the pattern, owned by the test's thread.
class PatternWindow {
public:
    PatternWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &PatternWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestPattern";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"pattern",
                               WS_POPUP | WS_VISIBLE, kPatternLeft, kPatternTop, kPatternWidth, kPatternHeight,
                               nullptr, nullptr, windowClass.hInstance, nullptr);
        UpdateWindow(hwnd);
    }
    ~PatternWindow() { DestroyWindow(hwnd); }
    // True once the screen shows the pattern.
    static bool OnScreen() {
        HDC screen = GetDC(nullptr);
        bool shown = GetPixel(screen, kPatternLeft + 13, kPatternTop + 17) == PatternAt(13, 17) &&
                     GetPixel(screen, kPatternLeft + 400, kPatternTop + 290) == PatternAt(400, 290);
        ReleaseDC(nullptr, screen);
        return shown;
    }
    HWND hwnd;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_PAINT)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        std::vector<DWORD> pixels(static_cast<size_t>(kPatternWidth) * kPatternHeight);
        for (int y = 0; y < kPatternHeight; ++y)
            for (int x = 0; x < kPatternWidth; ++x) {
                COLORREF c = PatternAt(x, y);
                pixels[static_cast<size_t>(y) * kPatternWidth + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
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

void StoreDword(const std::wstring& name, DWORD value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), REG_DWORD, &value, sizeof value);
}
void StoreString(const std::wstring& name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}
std::optional<DWORD> StoredDword(const std::wstring& name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKeyPath.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size))
        return std::nullopt;
    return value;
}

std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE);
    return path;
}

// Saved pictures in a folder: names starting with the prefix.
std::vector<std::wstring> SavedPictures(const std::wstring& folder) {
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

void RemovePictures(const std::wstring& folder) {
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

std::optional<Picture> LoadPicture(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<unsigned char> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    Picture picture;
    int components = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                                                  &picture.height, &components, 3);
    if (!pixels)
        return std::nullopt;
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

int ChannelDistance(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

class Capture : public e2e::ProductTest {
protected:
    void SetUp() override {
        e2e::ProductTest::SetUp();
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
        e2e::ProductTest::TearDown();
        RemovePictures(userFolder);
        RemoveDirectoryW(userFolder.c_str());
        RemovePictures(desktop);
    }

    void StartWithPattern() {
        ASSERT_TRUE(testdriver::WaitFor(&PatternWindow::OnScreen, 5000));
        program = &StartGlimmet();
        window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kTimeoutMs, program->Pid());
        ASSERT_NE(window, nullptr);
    }

    // Asks for a region capture as the hotkey would, and waits until the darkened overlay is on the screen, so
    // that the mouse input that follows reaches it.
    HWND OpenOverlay() {
        testdriver::Post(window, kHotKeyActionMessage, 0, 0);
        HWND overlay = nullptr;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == L"TScreenCroper" && w.visible)
                        overlay = w.hwnd;
                return overlay != nullptr && DarkenedPatternOnScreen();
            },
            kTimeoutMs);
        return overlay;
    }

    static bool DarkenedPatternOnScreen() {
        HDC screen = GetDC(nullptr);
        const COLORREF shown = GetPixel(screen, kPatternLeft + 13, kPatternTop + 17);
        ReleaseDC(nullptr, screen);
        const COLORREF original = PatternAt(13, 17);
        auto dark = [](int v) { return (v * (255 - 89) + 127) / 255; };
        return ChannelDistance(shown, RGB(dark(GetRValue(original)), dark(GetGValue(original)),
                                          dark(GetBValue(original)))) <= 1;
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

    PatternWindow pattern;
    std::wstring userFolder;
    std::wstring desktop;
    testdriver::ChildProcess* program = nullptr;
    HWND window = nullptr;
};
} // namespace

TEST_F(Capture, DrawnRegionIsStoredWithExactlyThosePixelsInEachFormat) {
    struct Case {
        DWORD format;
        const wchar_t* extension;
        bool lossless;
    } cases[] = {{1, L".png", true}, {2, L".bmp", true}, {0, L".jpg", false}};
    StoreDword(L"FileSaveLocation", 2);
    StoreString(L"UserDirectory", userFolder);
    StoreDword(L"JPEGQuality", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        StoreDword(L"FileSaveExtension", c.format);
        StartWithPattern();
        HWND overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        // From screen (150,120) to (350,300): 200 x 180 pixels, starting 50,40 into the pattern.
        ASSERT_TRUE(Drag(150, 120, 350, 300));
        ASSERT_TRUE(WaitForConfirmPanel(overlay));
        ASSERT_TRUE(testdriver::KeyPress(VK_RETURN)); // the focus is on "ОК"
        std::optional<std::wstring> name = WaitForPicture(userFolder);
        ASSERT_TRUE(name);
        std::wregex stamp(L"Сохраненное изображение [1-9][0-9]{3}-[1-9][0-9]?-[1-9][0-9]?_(0|[1-9][0-9]?)-"
                          L"(0|[1-9][0-9]?)-(0|[1-9][0-9]?)\\.(0|[1-9][0-9]{0,2})\\" +
                          std::wstring(c.extension));
        EXPECT_TRUE(std::regex_match(*name, stamp)) << std::string(name->begin(), name->end());

        std::optional<Picture> picture = LoadPicture(userFolder + L"\\" + *name);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 200);
        ASSERT_EQ(picture->height, 180);
        int worst = 0;
        long total = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 200; ++x) {
                const int distance = ChannelDistance(picture->At(x, y), PatternAt(50 + x, 40 + y));
                worst = std::max(worst, distance);
                total += distance;
            }
        if (c.lossless)
            EXPECT_EQ(worst, 0);
        else // the lossless formats prove the place; here chroma subsampling blurs the pattern's hard colour edges
            EXPECT_LE(total / (200 * 180), 24);

        testdriver::Post(window, kExitRequestMessage);
        EXPECT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
        RemovePictures(userFolder);
    }
}

TEST_F(Capture, ClipboardDestinationHoldsABitmapOfTheSelection) {
    StoreDword(L"FileSaveLocation", 3);
    StartWithPattern();
    ASSERT_TRUE(testdriver::EmptyClipboardContents());
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(120, 100, 220, 160));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<testdriver::Bitmap> bitmap;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] {
            bitmap = testdriver::ReadClipboardBitmap(200);
            return bitmap.has_value();
        },
        kTimeoutMs));
    EXPECT_EQ(bitmap->width, 100);
    EXPECT_EQ(bitmap->height, 60);
    const COLORREF expected = PatternAt(20 + 33, 20 + 17);
    const std::uint32_t pixel = bitmap->At(33, 17);
    EXPECT_EQ(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), expected);
    EXPECT_EQ(StoredDword(L"FileSaveExtension"), std::optional<DWORD>(2)); // the clipboard forces BMP
    EXPECT_TRUE(SavedPictures(desktop).empty());
}

TEST_F(Capture, MissingUserFolderSendsThePictureToTheDesktopForGood) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", userFolder + L"\\gone");
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 120, 250, 220));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(1));
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
}

TEST_F(Capture, SecondRequestWhileTheOverlayShowsStoresTheWholeDesktop) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 120, 250, 220)); // a selection exists, and is dropped by the second request
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    // The one-second guard applies only while the overlay is hidden.
    testdriver::Post(window, kHotKeyActionMessage, 0, 0);
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(picture->height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(picture->At(kPatternLeft + 3, kPatternTop + 4), PatternAt(3, 4));
}

TEST_F(Capture, CancelStoresNothingAndAClickWithoutADragStoresTheWholeDesktop) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    testdriver::Post(window, kHotKeyActionMessage, 2, 0); // the cancel hotkey
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    testdriver::Post(window, kHotKeyActionMessage, 2, 0); // and again while hidden: nothing happens
    EXPECT_FALSE(testdriver::WaitFor([&] { return !SavedPictures(desktop).empty(); }, 1500));

    overlay = OpenOverlay(); // the timer has re-armed captures by now
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::Click(300, 250));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

TEST_F(Capture, WithoutAdjustableRegionTheOverlayClosesOnReleaseAndStoresTheSelection) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"ResizeNeeded", 0);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(300, 250, 200, 150)); // drawn from bottom right to top left
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 100);
    EXPECT_EQ(picture->At(0, 0), PatternAt(100, 70));
}

TEST_F(Capture, InstantShotShowsNoOverlayAndStoresTheWholeDesktop) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"InstantShot", 1);
    StartWithPattern();
    testdriver::Post(window, kHotKeyActionMessage, 0, 0);
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
        EXPECT_FALSE(w.className == L"TScreenCroper" && w.visible);
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

TEST_F(Capture, ActiveWindowShotTakesTheForegroundWindowsClientArea) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"NeedActiveWindowBoarder", 0);
    StartWithPattern();
    SetForegroundWindow(pattern.hwnd);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern.hwnd; }, 5000));
    testdriver::Post(window, kHotKeyActionMessage, 1, 0);
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, kPatternWidth);
    EXPECT_EQ(picture->height, kPatternHeight);
    EXPECT_EQ(picture->At(kPatternWidth - 1, kPatternHeight - 1), PatternAt(kPatternWidth - 1, kPatternHeight - 1));
}

TEST_F(Capture, FolderThatCannotBeWrittenStopsTheFlowSilently) {
    // A folder that exists but takes no files, even for root: the procfs root seen through drive Z:.
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", L"Z:\\proc");
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 120, 250, 220));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    // No box, no fallback: the destination stays, nothing lands on the desktop, the program runs on.
    EXPECT_FALSE(testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"#32770")
                    return true;
            return false;
        },
        1000));
    EXPECT_TRUE(SavedPictures(desktop).empty());
    EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(2));
    EXPECT_TRUE(program->IsRunning());
}

TEST_F(Capture, ClipboardHeldByAnotherProgramGivesTheErrorBox) {
    StoreDword(L"FileSaveLocation", 3);
    StartWithPattern();
    ASSERT_TRUE(OpenClipboard(pattern.hwnd)); // held by the test, another process
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 120, 250, 220));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к буфферу обмена", kTimeoutMs, program->Pid());
    CloseClipboard();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"Не удалось скопировать изображение в буффер обмена");
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
    EXPECT_TRUE(program->IsRunning());
}
