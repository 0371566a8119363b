// The text from the screen's worker in-process under Wine, with the shipped models beside the test: one reading at a
// time, its outcome handed over on the GUI thread to the clipboard and the balloon, and the end of a reading that
// runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TestDriver.h"
#include "app/TextReading.h"
#include "base/Messages.h"

namespace {
// The main window's part: what it was told, in order.
class Owner : public TextReadingOwner {
public:
    void ShowTrayBalloon(const std::wstring& text) override { events.push_back(L"balloon " + text); }
    void StartBusyAnimation() override { events.push_back(L"busy"); }
    void StopBusyAnimation() override { events.push_back(L"still"); }
    std::vector<std::wstring> events;
};

// A hidden window that takes the worker's message, whoever dispatches it.
class Window {
public:
    Window() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Window::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestTextReading";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    }
    ~Window() { DestroyWindow(hwnd); }
    bool ReadingDone(DWORD timeoutMs) {
        const bool done = testdriver::WaitFor(
            [&] {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                return posted;
            },
            timeoutMs);
        posted = false;
        return done;
    }
    HWND hwnd;

private:
    static inline bool posted = false;
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == TextReadMessage) {
            posted = true;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// A line of 10 pt Tahoma, black on white, as the overlay would hand it over.
GreyImage Rendered(const wchar_t* text) {
    const int width = 360, height = 40;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 12, text, static_cast<int>(wcslen(text)));
    GdiFlush();
    const GreyImage grey =
        GreyOf(PixelView{static_cast<const std::uint8_t*>(bits), width, height, width * 4}, 0, 0, width, height);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return grey;
}
} // namespace

TEST(TextReading, OneReadingAtATimeItsTextOnTheClipboardAndItsFirstLineInTheBalloon) {
    Window window;
    Owner owner;
    TextReading reading(window.hwnd, ModelFolderBesideProgram(), owner);
    ASSERT_TRUE(testdriver::SetClipboardText(L"before"));
    ASSERT_TRUE(reading.Start(Rendered(L"Файл загружен в папку Glimmet"), RecognitionLanguage::RussianAndEnglish));
    EXPECT_TRUE(reading.Running());
    // The outcome waits for the GUI thread: until it has been handed over, another reading is refused.
    EXPECT_FALSE(reading.Start(Rendered(L"second"), RecognitionLanguage::English));
    ASSERT_TRUE(window.ReadingDone(30000));
    reading.OnReadingDone();
    EXPECT_FALSE(reading.Running());
    EXPECT_EQ(testdriver::ReadClipboardText(), std::optional<std::wstring>(L"Файл загружен в папку Glimmet"));
    EXPECT_EQ(owner.events,
              (std::vector<std::wstring>{L"busy", L"still",
                                         L"balloon Текст скопирован в буфер обмена\nФайл загружен в папку Glimmet"}));

    // Nothing to read: the balloon says so and the clipboard keeps what it had.
    owner.events.clear();
    ASSERT_TRUE(reading.Start(Rendered(L""), RecognitionLanguage::RussianAndEnglish));
    ASSERT_TRUE(window.ReadingDone(30000));
    reading.OnReadingDone();
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"busy", L"still", L"balloon Текст не найден"}));
    EXPECT_EQ(testdriver::ReadClipboardText(), std::optional<std::wstring>(L"Файл загружен в папку Glimmet"));
}

TEST(TextReading, TheEndWhileAReadingRunsCancelsItAndStopsTheAnimation) {
    Window window;
    Owner owner;
    {
        TextReading reading(window.hwnd, ModelFolderBesideProgram(), owner);
        ASSERT_TRUE(reading.Start(Rendered(L"Снимок экрана сохранён"), RecognitionLanguage::RussianAndEnglish));
    } // cancelled and waited for here
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"busy", L"still"}));
}
