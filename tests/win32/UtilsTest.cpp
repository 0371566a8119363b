// The shared clipboard, message-box, folder and version routines, in-process under Wine.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <thread>

#include "TestDriver.h"
#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Clipboard.h"
#include "platform/Functions.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveDialog.h"
#include "platform/Utils.h"

namespace {
// A hidden window that stands in for the main window and counts the messages it gets.
class MessageCounter {
public:
    explicit MessageCounter(const std::wstring& caption) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &MessageCounter::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlimmetTestCounter";
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(0, windowClass.lpszClassName, caption.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               windowClass.hInstance, nullptr);
    }
    ~MessageCounter() { DestroyWindow(hwnd); }
    // Dispatches what is queued for this thread until the deadline or until `message` arrived.
    bool Received(UINT message, DWORD timeoutMs) {
        return testdriver::WaitFor(
            [&] {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (msg.hwnd == hwnd && msg.message == message)
                        return true;
                    DispatchMessageW(&msg);
                }
                return false;
            },
            timeoutMs);
    }
    HWND hwnd;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// Opens a message box on its own thread, as another part of the program would.
class BoxOnThread {
public:
    BoxOnThread(std::wstring text, std::wstring caption)
        : thread_([this, text, caption] { result = MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK); }) {}
    ~BoxOnThread() { thread_.join(); }
    std::atomic<int> result{0};

private:
    std::thread thread_;
};
} // namespace

TEST(Clipboard, TextGoesOnTheClipboardAsUnicodeIncludingTheEmptyText) {
    for (const std::wstring& text : {std::wstring(L"http://127.0.0.1/file/Ab3 — ссылка"), std::wstring()}) {
        ASSERT_TRUE(testdriver::SetClipboardText(L"something else"));
        ASSERT_TRUE(CopyTextToClipboard(text));
        EXPECT_EQ(testdriver::ReadClipboardText(), text);
    }
}

// Data that cannot be made ready (no memory for it) is never set, and the user's clipboard keeps what it held.
TEST(Clipboard, AFailedSetLeavesTheClipboardAsItWas) {
    ASSERT_TRUE(testdriver::SetClipboardText(L"the user's text"));
    const char data = 0; // never read: no block of that size exists in a 32-bit process
    EXPECT_FALSE(PlaceOnClipboard(CF_DIB, &data, 0x7FFFFFF0u));
    EXPECT_EQ(testdriver::ReadClipboardText(), L"the user's text");
}

TEST(Clipboard, CopiedLinkMakesTheMainWindowShowItsBalloon) {
    MessageCounter mainWindow(MainWindowCaptionString);
    CopyLinkToClipboard(L"http://127.0.0.1:8765/file/7");
    EXPECT_TRUE(mainWindow.Received(LinkCopiedMessage, 2000));
    EXPECT_EQ(testdriver::ReadClipboardText(), L"http://127.0.0.1:8765/file/7");
}

TEST(Clipboard, RefusedLinkShowsTheWarningBoxAndNoBalloon) {
    MessageCounter mainWindow(MainWindowCaptionString);
    MessageCounter holder(L"holder");
    ASSERT_TRUE(OpenClipboard(holder.hwnd)); // held by this thread's window, so the copy below cannot open it
    std::thread copier([] { CopyLinkToClipboard(L"http://127.0.0.1:8765/file/8"); });
    HWND box = testdriver::FindMessageBox(ClipboardErrorCaptionString, 5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box),
              LinkCopyFailedString + L"\r\nБуфер обмена занят программой «glimmet_win32_tests.exe»");
    testdriver::PressButton(box, IDOK);
    copier.join();
    CloseClipboard();
    EXPECT_FALSE(mainWindow.Received(LinkCopiedMessage, 200));
}

TEST(MessageBoxes, SecondBoxWithTheSameCaptionIsNotShown) {
    const std::wstring caption = ProductNameString + L": test";
    BoxOnThread first(L"first", caption);
    HWND box = testdriver::FindMessageBox(caption, 5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ShowSingleMessageBox(L"second", caption, MB_OK), -1);
    int boxes = 0;
    for (const testdriver::WindowInfo& window : testdriver::ListTopLevelWindows())
        boxes += window.className == L"#32770" && window.caption == caption;
    EXPECT_EQ(boxes, 1);
    testdriver::PressButton(box, IDOK);
    EXPECT_TRUE(testdriver::WaitFor([&] { return first.result == IDOK; }, 5000));
}

TEST(MessageBoxes, BoxIsShownWhenNoneWithTheCaptionIsOpen) {
    const std::wstring caption = ProductNameString + L": single";
    std::atomic<int> result{0};
    std::thread shower([&] { result = ShowSingleMessageBox(L"текст", caption, MB_OKCANCEL); });
    HWND box = testdriver::FindMessageBox(caption, 5000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"текст");
    testdriver::PressButton(box, IDCANCEL);
    shower.join();
    EXPECT_EQ(result, IDCANCEL);
}

// A box that program code opens inside an unrecorded one of this thread: the inner box is recorded, by ShowMessageBox
// or by a watch around code that calls MessageBoxW itself, and CloseOpenBoxes answers it as Cancel; the outer one,
// never recorded, stays open.
namespace nested {
const std::wstring kOuter = ProductNameString + L": outer";
const std::wstring kInner = ProductNameString + L": inner";
bool innerWatchedByScope = false;
int step = 0;
int asked = -1;
int inner = 0;
bool outerOpenAfterwards = false;
ULONGLONG deadline = 0;

HWND ThisThreadsBox(const std::wstring& caption) {
    HWND box = FindWindowW(L"#32770", caption.c_str());
    return box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() ? box : nullptr;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (GetTickCount64() > deadline) { // a box that never showed: end both, the expectations fail
        KillTimer(nullptr, timer);
        for (const std::wstring* caption : {&kInner, &kOuter})
            if (HWND box = ThisThreadsBox(*caption))
                PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
    }
    if (step == 0 && ThisThreadsBox(kOuter)) {
        step = 1;
        if (innerWatchedByScope) {
            WatchedBoxes watched;
            inner = MessageBoxW(nullptr, L"inner", kInner.c_str(), MB_OKCANCEL);
        } else {
            inner = ShowMessageBox(nullptr, L"inner", kInner, MB_OKCANCEL);
        }
        HWND outer = ThisThreadsBox(kOuter);
        outerOpenAfterwards = outer && IsWindowVisible(outer);
        if (outer)
            PostMessageW(outer, WM_COMMAND, IDOK, 0);
    } else if (step == 1 && ThisThreadsBox(kInner)) {
        step = 2;
        KillTimer(nullptr, timer);
        asked = CloseOpenBoxes();
    }
}
} // namespace nested

TEST(MessageBoxes, ClosingOurBoxesAnswersTheRecordedOnesOnly) {
    for (bool byScope : {false, true}) {
        SCOPED_TRACE(byScope ? "MessageBoxW inside a watch" : "ShowMessageBox");
        nested::innerWatchedByScope = byScope;
        nested::step = 0;
        nested::asked = -1;
        nested::inner = 0;
        nested::outerOpenAfterwards = false;
        nested::deadline = GetTickCount64() + testdriver::Scaled(10000);
        SetTimer(nullptr, 0, 50, &nested::Tick);
        const int outer = MessageBoxW(nullptr, L"outer", nested::kOuter.c_str(), MB_OKCANCEL);
        EXPECT_EQ(nested::asked, 1);
        EXPECT_EQ(nested::inner, IDCANCEL);
        EXPECT_TRUE(nested::outerOpenAfterwards);
        EXPECT_EQ(outer, IDOK);
        EXPECT_EQ(CloseOpenBoxes(), 0); // nothing stays recorded once its box has gone
    }
}

TEST(Functions, SpecialFoldersAndVersions) {
    std::wstring appData = GetSpecialFolderPath(CSIDL_APPDATA);
    ASSERT_FALSE(appData.empty());
    EXPECT_NE(GetFileAttributesW(appData.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetSpecialFolderPath(0x7FFF), L""); // no such folder

    EXPECT_EQ(GetFileVersionString(), L""); // this test executable carries no version resource
    std::wstring exe = GetExecutablePath();
    std::wstring glimmet = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Glimmet.exe";
    EXPECT_EQ(GetFileVersionStringOf(glimmet), L"" GLIMMET_FILE_VERSION);
    EXPECT_EQ(GetFileVersionStringOf(glimmet + L".missing"), L"");
}

TEST(SaveDialog, ANameWithTheExtensionOfAnOfferedTypeTakesThatType) {
    const std::vector<SaveFileType> types = {{L"JPEG", L"*.jpg"}, {L"PNG", L"*.png"}, {L"BMP", L"*.bmp"}};
    const struct {
        const wchar_t* path;
        int type;
    } cases[] = {{L"C:\\p\\shot.png", 1},  {L"C:\\p\\shot.BMP", 2},  {L"C:\\p\\shot.jpg", 0},
                 {L"C:\\p\\shot.gif", -1}, {L"C:\\p.png\\shot", -1}, {L"C:\\p\\shot.png.txt", -1},
                 {L"C:\\p\\png", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(TypeNamedBy(c.path, types), c.type) << std::string(c.path, c.path + wcslen(c.path)); // ASCII
}
