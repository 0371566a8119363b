// The text from the screen in the shipped program: O (or the tool bar's button) on a selection over a window of known
// Russian and English text puts that text on the clipboard and says so in a balloon; a selection without text
// leaves the clipboard alone; a missing model is named in one box and the program goes on.
#include <fstream>

#include "CaptureFixture.h"

using namespace e2e;

namespace {
constexpr int kTextLeft = 130, kTextTop = 260, kTextWidth = 380, kTextHeight = 90;
const wchar_t* const kLines[] = {L"Снимок экрана сохранён в папке", L"Glimmet uploads 25 pictures today"};
const std::wstring kExpected = std::wstring(kLines[0]) + L"\n" + kLines[1];
constexpr int kReadTextCommand = 0x1F2; // the tool bar's button

// Dark UI text on a light ground in Tahoma 9 pt, as a dialog shows it at 96 DPI.
class TextWindow {
public:
    TextWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &TextWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestText";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"text",
                               WS_POPUP | WS_VISIBLE, kTextLeft, kTextTop, kTextWidth, kTextHeight, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
        UpdateWindow(hwnd);
    }
    ~TextWindow() { DestroyWindow(hwnd); }
    HWND hwnd;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_PAINT)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT all{0, 0, kTextWidth, kTextHeight};
        HBRUSH ground = CreateSolidBrush(RGB(240, 240, 240));
        FillRect(dc, &all, ground);
        DeleteObject(ground);
        HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        for (int line = 0; line < 2; ++line)
            TextOutW(dc, 12, 14 + line * 20, kLines[line], static_cast<int>(wcslen(kLines[line])));
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(hwnd, &paint);
        return 0;
    }
};

// Lines as they are, runs of spaces as one, no space at a line's ends, CR LF as LF.
std::wstring Normalised(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r')
            continue;
        if (c == L' ' && (out.empty() || out.back() == L' ' || out.back() == L'\n'))
            continue;
        if (c == L'\n' && !out.empty() && out.back() == L' ')
            out.pop_back();
        out += c;
    }
    while (!out.empty() && (out.back() == L' ' || out.back() == L'\n'))
        out.pop_back();
    return out;
}

std::string Printable(const std::wstring& text) {
    return testing::PrintToString(text);
}

// The texts of the tray's balloons on the screen. WM_GETTEXT, as the tooltip of another process keeps its text to
// itself: the tooltip answers with the text it shows.
std::vector<std::wstring> BalloonTexts() {
    std::vector<std::wstring> texts;
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows())
        if (w.className == L"tooltips_class32" && w.visible) {
            wchar_t text[512] = {};
            DWORD_PTR copied = 0;
            SendMessageTimeoutW(w.hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                                &copied);
            texts.push_back(text);
        }
    return texts;
}

bool BalloonSays(const std::wstring& start) {
    return testdriver::WaitFor(
        [&] {
            for (const std::wstring& text : BalloonTexts())
                if (text.rfind(start, 0) == 0)
                    return true;
            return false;
        },
        kTimeoutMs);
}

class TextFromScreen : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        text = std::make_unique<TextWindow>();
        // Stored to the user folder if anything were stored: nothing must be.
        StoreDword(L"FileSaveLocation", 2);
        StoreString(L"UserDirectory", userFolder);
        ASSERT_TRUE(testdriver::SetClipboardText(kBefore));
    }
    void TearDown() override {
        Capture::TearDown();
        text.reset();
    }

    // The overlay with a selection dragged from (left, top) to (right, bottom) and its panels up.
    HWND Select(int left, int top, int right, int bottom) {
        HWND overlay = OpenOverlay();
        if (!overlay || !Drag(left, top, right, bottom) || !WaitForConfirmPanel(overlay))
            return nullptr;
        return overlay;
    }

    static bool ClipboardChanged() {
        const std::optional<std::wstring> now = testdriver::ReadClipboardText();
        return now && *now != kBefore;
    }

    inline static const std::wstring kBefore = L"the clipboard before";
    std::unique_ptr<TextWindow> text;
};
} // namespace

TEST_F(TextFromScreen, OReadsTheSelectionsRussianAndEnglishTextIntoTheClipboard) {
    StartWithPattern();
    HWND overlay = Select(kTextLeft + 4, kTextTop + 4, kTextLeft + kTextWidth - 4, kTextTop + 62);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('O'));
    // The overlay closes at once, before the text is read.
    EXPECT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    ASSERT_TRUE(testdriver::WaitFor(&ClipboardChanged, kTimeoutMs * 2)) << "no text came";
    EXPECT_EQ(Normalised(testdriver::ReadClipboardText().value_or(L"")), kExpected)
        << Printable(testdriver::ReadClipboardText().value_or(L""));
    EXPECT_TRUE(BalloonSays(L"Текст скопирован в буфер обмена")) << BalloonTexts().size();
    ExitAndExpectNoPicture({userFolder, desktop});
}

TEST_F(TextFromScreen, TheButtonOnASelectionWithoutTextLeavesTheClipboardAlone) {
    StartWithPattern();
    // The text window's empty ground below its lines.
    HWND overlay = Select(kTextLeft + 4, kTextTop + 62, kTextLeft + kTextWidth - 4, kTextTop + kTextHeight - 2);
    ASSERT_NE(overlay, nullptr);
    testdriver::Post(overlay, WM_COMMAND, MAKEWPARAM(kReadTextCommand, 0), 0);
    EXPECT_TRUE(BalloonSays(L"Текст не найден"));
    ExitAndExpectNoPicture({userFolder, desktop});
    EXPECT_EQ(testdriver::ReadClipboardText(), std::optional<std::wstring>(kBefore));
}

// The end asked for right after O: the reading that may still run is cancelled and waited for, and the program ends
// cleanly.
TEST_F(TextFromScreen, TheEndOfTheProgramWhileAReadingRunsEndsItCleanly) {
    StartWithPattern();
    HWND overlay = Select(kTextLeft + 4, kTextTop + 4, kTextLeft + kTextWidth - 4, kTextTop + 62);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('O'));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    ExitAndExpectNoPicture({userFolder, desktop});
}

TEST_F(TextFromScreen, AMissingModelIsNamedInOneBoxAndTheProgramGoesOn) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"glimmet-no-rus-model\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"tessdata").c_str(), nullptr);
    for (const wchar_t* name : {L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe", L"tessdata\\eng.traineddata"})
        ASSERT_TRUE(CopyFileW(testdriver::BesideThisExe(name).c_str(), (folder + name).c_str(), FALSE))
            << std::string(name, name + wcslen(name));
    DeleteFileW((folder + L"tessdata\\rus.traineddata").c_str());
    ASSERT_TRUE(testdriver::WaitFor([this] { return pattern->OnScreen(); }, 5000));
    program = &StartProgram(folder + L"Glimmet.exe");
    window = testdriver::FindTopLevelWindow(kMainClass, kMainCaption, kTimeoutMs, program->Pid());
    ASSERT_NE(window, nullptr);

    HWND overlay = Select(kTextLeft + 4, kTextTop + 4, kTextLeft + kTextWidth - 4, kTextTop + 62);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::KeyPress('O'));
    HWND box = testdriver::FindMessageBox(L"Glimmet", kTimeoutMs, program->Pid());
    ASSERT_NE(box, nullptr);
    const std::wstring said = testdriver::MessageBoxText(box);
    EXPECT_NE(said.find(folder + L"tessdata\\rus.traineddata"), std::wstring::npos) << Printable(said);
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
    EXPECT_EQ(testdriver::ReadClipboardText(), std::optional<std::wstring>(kBefore));
    // The program goes on: the next capture opens its overlay.
    EXPECT_NE(OpenOverlay(), nullptr);
    ExitWhenIdle();
    for (const wchar_t* name : {L"Glimmet.exe", L"HOOKPROC.DLL", L"Updater.exe", L"tessdata\\eng.traineddata"})
        DeleteFileW((folder + name).c_str());
    RemoveDirectoryW((folder + L"tessdata").c_str());
    RemoveDirectoryW(folder.c_str());
}
