// Global hotkeys of the shipped program with the real hook library: keys from SendInput, the hotkey editor driven
// from outside, forged hook records from this (another) process, and the stored combinations.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HookFixture.h"
#include "TestDriver.h"

namespace {
using e2e::kTimeoutMs;
const std::wstring kHotKeysPath = L"SOFTWARE\\Glimmet\\HotKeys";
const std::wstring kEditorCaption = L"Настройка \"горячих\" клавиш Glimmet";
constexpr WORD kSetHotKeyCommand = 103; // the tray item "\"Горячие\" клавиши"
constexpr WORD kCloseCommand = 114;     // the tray item "Закрыть"

std::optional<std::wstring> StoredHotKey(const std::wstring& name) {
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kHotKeysPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<DWORD> StoredFlag() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kHotKeysPath.c_str(), L"CareLeftOrRightServiceKey", RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool HotKeysKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHotKeysPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void StoreHotKeyRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHotKeysPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// The text of a control of another process, which only the control itself knows.
std::wstring TextOf(HWND control) {
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ChildWithText(HWND parent, const std::wstring& className, const std::wstring& text) {
    for (HWND child : Descendants(parent)) {
        if (testdriver::ClassNameOf(child) == className && TextOf(child) == text)
            return child;
    }
    return nullptr;
}

// The editor's rows in order: each row window holds a radio box and an edit box.
struct EditorRow {
    HWND radio = nullptr;
    HWND edit = nullptr;
};
std::vector<EditorRow> RowsOf(HWND editor) {
    std::vector<EditorRow> rows;
    for (HWND row : Descendants(editor)) {
        if (testdriver::ClassNameOf(row) != L"HotKeyItem")
            continue;
        EditorRow found;
        for (HWND control = GetWindow(row, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
            const std::wstring className = testdriver::ClassNameOf(control);
            if (className == L"Button")
                found.radio = control;
            else if (className == L"Edit")
                found.edit = control;
        }
        rows.push_back(found);
    }
    return rows;
}

class Hotkeys : public e2e::Hooked {
protected:
    HWND OpenEditor() {
        testdriver::Post(window, WM_COMMAND, kSetHotKeyCommand);
        HWND editor = nullptr;
        testdriver::WaitFor(
            [&] {
                editor = testdriver::FindTopLevelWindow(L"THotKeyEditForm", kEditorCaption, 0, program->Pid());
                return editor && IsWindowVisible(editor);
            },
            kTimeoutMs);
        return editor;
    }
    // Waits for the row's edit box to show this text.
    static bool RowShows(const EditorRow& row, const std::wstring& text) {
        return testdriver::WaitFor([&] { return TextOf(row.edit) == text; }, kTimeoutMs);
    }
    static void Apply(HWND editor) {
        HWND apply = ChildWithText(editor, L"Button", L"Применить");
        ASSERT_NE(apply, nullptr);
        testdriver::Post(apply, BM_CLICK);
    }
};
} // namespace

TEST_F(Hotkeys, PrintScreenOpensTheOverlayAndEscClosesItWithoutStoring) {
    StartHooked();
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
    ExitAndExpectNoPicture();
    EXPECT_FALSE(HotKeysKeyExists()); // reading the defaults wrote nothing
}

TEST_F(Hotkeys, ActiveWindowHotKeyTellsLeftFromRightCtrlOnlyWhenSet) {
    struct Case {
        DWORD careLeftOrRight;
        WORD ctrl;
        bool stored;
    } cases[] = {{1, VK_RCONTROL, true}, {1, VK_LCONTROL, false}, {0, VK_LCONTROL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left/right " << c.careLeftOrRight << ", key " << c.ctrl);
        StoreHotKeyRaw(L"CareLeftOrRightServiceKey", REG_DWORD, &c.careLeftOrRight, sizeof c.careLeftOrRight);
        StartHooked();
        SetForegroundWindow(pattern->hwnd);
        ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, 5000));
        ASSERT_TRUE(testdriver::KeyCombo({c.ctrl}, VK_SNAPSHOT));
        if (c.stored) {
            std::optional<std::wstring> name = WaitForPicture(desktop);
            ASSERT_TRUE(name);
            std::optional<e2e::Picture> picture = e2e::LoadPicture(desktop + L"\\" + *name);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width, e2e::kPatternWidth);
            EXPECT_EQ(picture->height, e2e::kPatternHeight);
            EXPECT_FALSE(OverlayShowing()); // no other action fired either
            ExitWhenIdle();
        } else {
            // PrintScreen after it opens the overlay: had the combination fired an action, this one would store the
            // desktop (ending an overlay) or find captures refused for a second (after a shot).
            ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
            ASSERT_TRUE(WaitOverlay(true));
            ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
            ASSERT_TRUE(WaitOverlay(false));
            ExitAndExpectNoPicture();
        }
        window = nullptr;
        e2e::RemovePictures(desktop);
    }
}

TEST_F(Hotkeys, CombinationCapturedInTheEditorIsStoredWithSideNamesAndWorksAtOnce) {
    StartHooked();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<EditorRow> rows = RowsOf(editor);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(TextOf(rows[0].radio), L"Сделать снимок всего/выбор области экрана");
    EXPECT_EQ(TextOf(rows[1].edit), L"RCtrl+PrintScreen");
    EXPECT_EQ(TextOf(rows[3].radio), L"Закрепить из буфера обмена");
    EXPECT_EQ(TextOf(rows[3].edit), L"") << "no key by default";
    EXPECT_EQ(SendMessageW(rows[0].radio, BM_GETCHECK, 0, 0), BST_CHECKED);

    // Left and right alike: the row shows the pair name.
    HWND checkBox = ChildWithText(editor, L"Button", L"Различать левый / правый CTRL, SHIFT, ALT и WIN");
    ASSERT_NE(checkBox, nullptr);
    testdriver::Post(checkBox, BM_CLICK);
    ASSERT_TRUE(RowShows(rows[1], L"Ctrl+PrintScreen"));
    // Wine takes the key state afresh from X when the focus moves, and X never saw a SendInput Ctrl: the row may
    // take the F9 alone. Pressed again until the row shows the combination, as a user would.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        ASSERT_TRUE(testdriver::KeyCombo({VK_RCONTROL}, VK_F9));
        shown = testdriver::WaitFor([&] { return TextOf(rows[0].edit) == L"Ctrl+F9"; }, 3000);
    }
    ASSERT_TRUE(shown) << testing::PrintToString(TextOf(rows[0].edit));
    EXPECT_FALSE(OverlayShowing());
    Apply(editor);
    // The window hides first; the values are written right after, the cancel combination last.
    ASSERT_TRUE(testdriver::WaitFor([&] { return StoredHotKey(L"CancelScreenShotHotKey").has_value(); }, kTimeoutMs));
    EXPECT_FALSE(IsWindowVisible(editor));
    EXPECT_EQ(StoredHotKey(L"MakeScreenShotHotKey"), L"RCtrl+F9");
    EXPECT_EQ(StoredHotKey(L"MakeActiveWindowScreenShotHotKey"), L"RCtrl+PrintScreen");
    EXPECT_EQ(StoredHotKey(L"CancelScreenShotHotKey"), L"Esc");
    EXPECT_EQ(StoredHotKey(L"PinFromClipboardHotKey"), std::nullopt) << "left without a key, it stores nothing";
    EXPECT_EQ(StoredFlag(), std::optional<DWORD>(0));
    // At once, and with the new distinction: the left Ctrl now does as well.
    ASSERT_TRUE(testdriver::KeyCombo({VK_LCONTROL}, VK_F9));
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
}

TEST_F(Hotkeys, APinHotKeyChosenInTheEditorIsStoredAndPinsTheClipboardsPicture) {
    StartHooked();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<EditorRow> rows = RowsOf(editor);
    ASSERT_EQ(rows.size(), 4u);
    testdriver::Post(rows[3].radio, BM_CLICK);
    ASSERT_TRUE(
        testdriver::WaitFor([&] { return SendMessageW(rows[3].radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kTimeoutMs));
    ASSERT_TRUE(testdriver::KeyPress(VK_F8));
    ASSERT_TRUE(RowShows(rows[3], L"F8"));
    Apply(editor);
    ASSERT_TRUE(testdriver::WaitFor([&] { return StoredHotKey(L"PinFromClipboardHotKey") == L"F8"; }, kTimeoutMs));

    // A 1 x 1 picture on the clipboard, and the key pins it.
    const std::vector<std::uint8_t> dib = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0,
                                           0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 9, 8, 7, 0};
    ASSERT_TRUE(testdriver::SetClipboardDib(dib));
    ASSERT_TRUE(testdriver::KeyPress(VK_F8));
    EXPECT_NE(testdriver::FindTopLevelWindow(L"GlimmetPin", L"", kTimeoutMs, program->Pid()), nullptr);
    EXPECT_FALSE(OverlayShowing());
}

TEST_F(Hotkeys, ClosingTheEditorWithoutApplyingRestoresTheStoredCombinations) {
    StartHooked();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<EditorRow> rows = RowsOf(editor);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(testdriver::KeyPress(VK_F9));
    ASSERT_TRUE(RowShows(rows[0], L"F9"));
    // Esc is captured like any key; it does not close the editor.
    testdriver::Post(rows[2].radio, BM_CLICK);
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(testdriver::KeyPress(VK_F11)); // shown once the editor has handled the Esc before it
    ASSERT_TRUE(RowShows(rows[2], L"F11"));
    EXPECT_TRUE(IsWindowVisible(editor));
    testdriver::Post(editor, WM_CLOSE);
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(editor); }, kTimeoutMs));
    EXPECT_FALSE(HotKeysKeyExists());

    // F9 does nothing and PrintScreen opens the overlay; had F9 opened it, PrintScreen would have stored it.
    ASSERT_TRUE(testdriver::KeyPress(VK_F9));
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
    ExitAndExpectNoPicture();
}

TEST_F(Hotkeys, RowsThatClashOrLackAUsableKeyShowTheErrorBoxOverTheEditorAndStoreNothing) {
    struct Case {
        const char* what;
        void (*enter)(const std::vector<EditorRow>& rows);
        std::wstring boxText;
    } cases[] = {
        {"PrintScreen in two rows",
         [](const std::vector<EditorRow>& rows) {
             testdriver::Post(rows[1].radio, BM_CLICK);
             ASSERT_TRUE(testdriver::WaitFor(
                 [&] { return SendMessageW(rows[1].radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kTimeoutMs));
             EXPECT_EQ(SendMessageW(rows[0].radio, BM_GETCHECK, 0, 0), BST_UNCHECKED);
             ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
             ASSERT_TRUE(RowShows(rows[1], L"PrintScreen"));
         },
         L"Сочетания горячих клавиш не уникальны! Проверьте введённые комбинации на совпадение и сделайте их "
         L"уникальными друг относительно друга"},
        // Code 255, which some keyboards send for their Fn key, has neither a name nor a character.
        {"a row without a key",
         [](const std::vector<EditorRow>& rows) {
             ASSERT_TRUE(testdriver::KeyPress(0xFF));
             ASSERT_TRUE(RowShows(rows[0], L""));
         },
         L"Не для всех действий задано сочетание горячих клавиш! Выберите пустую строку и нажмите нужную "
         L"комбинацию"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartHooked();
        HWND editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        std::vector<EditorRow> rows = RowsOf(editor);
        ASSERT_EQ(rows.size(), 4u);
        c.enter(rows);
        if (HasFatalFailure())
            return;
        Apply(editor);

        HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка сохранения сочетаний \"горячих\" клавиш", kTimeoutMs,
                                              program->Pid());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(testdriver::MessageBoxText(box), c.boxText);
        EXPECT_EQ(GetWindow(box, GW_OWNER), editor);
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        ASSERT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
        EXPECT_TRUE(IsWindowVisible(editor));
        EXPECT_FALSE(HotKeysKeyExists());
        testdriver::Post(window, e2e::kExitRequestMessage);
        ASSERT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
    }
}

TEST_F(Hotkeys, ProgramEndsCleanlyWhileTheEditorShows) {
    // The editor's modal loop is on the stack when the request comes: from another process, or "Закрыть".
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    } cases[] = {{"exit request", e2e::kExitRequestMessage, 0}, {"tray close", WM_COMMAND, kCloseCommand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartHooked();
        ASSERT_NE(OpenEditor(), nullptr);
        ASSERT_TRUE(testdriver::KeyPress(VK_F9)); // captured, never confirmed
        testdriver::Post(window, c.message, c.wParam);
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
        EXPECT_FALSE(HotKeysKeyExists());
    }
}

TEST_F(Hotkeys, ForgedRecordsFromAnotherProcessAreIgnored) {
    StartHooked();
    struct Case {
        const char* what;
        DWORD size;
        std::uint32_t address;
    } cases[] = {
        {"unmapped address", 16, 0x10},
        {"null address", 16, 0},
        {"top of the address space", 16, 0xFFFFFFF0u},
        {"kernel half", 16, 0x80000000u},
        {"15 bytes", 15, 0x10},
        {"17 bytes", 17, 0x10},
        {"empty", 0, 0},
        {"4096 bytes", 4096, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> payload(1024, 0);
        payload[0] = 0;          // HC_ACTION
        payload[1] = WM_KEYDOWN; // a key press
        payload[2] = c.address;
        COPYDATASTRUCT data{};
        data.dwData = 7;
        data.cbData = c.size;
        data.lpData = c.size ? payload.data() : nullptr;
        DWORD_PTR answer = 1;
        EXPECT_NE(SendMessageTimeoutW(handler, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                      kTimeoutMs, &answer),
                  0);
        EXPECT_EQ(answer, 0u);
        EXPECT_TRUE(program->IsRunning());
    }
    EXPECT_FALSE(OverlayShowing());
    // The hook works on.
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
}

namespace {
// A window of this process with the handler's class and title, on a thread of its own that counts the records it
// is sent. Made after the program's handler, it comes first in a search by class and title.
class DecoyHandler {
public:
    DecoyHandler() {
        thread_ = std::thread([this] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &DecoyHandler::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"THookHandlerForm";
            RegisterClassW(&windowClass);
            window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet",
                                      WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            ready_ = true;
            MSG message;
            while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
            if (window_)
                DestroyWindow(window_);
        });
        testdriver::WaitFor([this] { return ready_.load(); }, kTimeoutMs);
    }
    ~DecoyHandler() {
        PostMessageW(window_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }
    static int Records() { return records_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COPYDATA) {
            ++records_;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static inline std::atomic<int> records_{0};
    std::atomic<bool> ready_{false};
    HWND window_ = nullptr;
    std::thread thread_;
};
} // namespace

TEST_F(Hotkeys, HandlerWindowOfTheSameNameInAnotherProcessGetsNoRecords) {
    StartHooked();
    DecoyHandler decoy;
    ASSERT_NE(decoy.Window(), nullptr);
    ASSERT_EQ(FindWindowW(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet"), decoy.Window())
        << "the decoy must be the first window of that name";
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    EXPECT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    EXPECT_TRUE(WaitOverlay(false));
    EXPECT_EQ(DecoyHandler::Records(), 0);
}

TEST_F(Hotkeys, KeyWithACodeAbove127IsCapturedStoredAndFires) {
    constexpr WORD kMediaPlayPause = 0xB3;
    StartHooked();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<EditorRow> rows = RowsOf(editor);
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(testdriver::KeyPress(kMediaPlayPause));
    ASSERT_TRUE(RowShows(rows[0], L"\u00B3"));
    Apply(editor);
    ASSERT_TRUE(testdriver::WaitFor([&] { return StoredHotKey(L"CancelScreenShotHotKey").has_value(); }, kTimeoutMs));
    EXPECT_EQ(StoredHotKey(L"MakeScreenShotHotKey"), L"\u00B3");

    // Read back at the next start, and it fires.
    testdriver::Post(window, e2e::kExitRequestMessage);
    ASSERT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
    StartHooked();
    ASSERT_TRUE(testdriver::KeyPress(kMediaPlayPause));
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
}

using e2e::ChainObserver;

TEST_F(Hotkeys, HotKeyPressesAreWithheldFromTheRestOfTheChainAndEveryOtherKeyGoesOn) {
    ChainObserver observer;
    ASSERT_TRUE(observer.Installed());
    StartHooked();
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    // Keys that match nothing go on while the overlay shows; its cancel key does not.
    ASSERT_TRUE(testdriver::KeyPress('A'));
    ASSERT_TRUE(testdriver::KeyPress(VK_F9));
    ASSERT_TRUE(testdriver::WaitFor([] { return ChainObserver::Saw(VK_F9, true); }, kTimeoutMs));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
    // With the overlay hidden Esc belongs to whatever window has the focus; the active-window key is ours, its
    // modifier is not.
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(testdriver::KeyCombo({VK_RCONTROL}, VK_SNAPSHOT));
    ASSERT_TRUE(testdriver::KeyPress(VK_F10)); // the last key: once it arrived, everything before it did
    ASSERT_TRUE(testdriver::WaitFor([] { return ChainObserver::Saw(VK_F10, true); }, kTimeoutMs));

    std::vector<std::pair<DWORD, bool>> seen;
    for (const ChainObserver::Event& e : ChainObserver::Seen())
        seen.emplace_back(e.vk, e.up);
    const std::vector<std::pair<DWORD, bool>> expected = {
        {'A', false},      {'A', true},          {VK_F9, false},      {VK_F9, true},   {VK_ESCAPE, false},
        {VK_ESCAPE, true}, {VK_RCONTROL, false}, {VK_RCONTROL, true}, {VK_F10, false}, {VK_F10, true},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(Hotkeys, WatchdogReinstallsTheHookWithoutARestart) {
    const ULONGLONG started = GetTickCount64();
    StartHooked();
    // A hook installed after the program's is called before it, and sees PrintScreen although the program withholds
    // the key. The watchdog's first health check, on its 30th tick, installs the program's hook again, which puts it
    // first once more. No input comes before that check: input would have the hook thread's own check reinstall it.
    ChainObserver observer;
    ASSERT_TRUE(observer.Installed());
    const ULONGLONG checkDone = started + 30000 + testdriver::Scaled(3000);
    while (GetTickCount64() < checkDone)
        testdriver::PumpMessages(static_cast<DWORD>(std::min<ULONGLONG>(500, checkDone - GetTickCount64())));
    ASSERT_TRUE(program->IsRunning());
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(testdriver::KeyPress(VK_F10)); // goes on in either order: once it arrived, so would have PrintScreen
    ASSERT_TRUE(testdriver::WaitFor([] { return ChainObserver::Saw(VK_F10, true); }, kTimeoutMs));
    EXPECT_FALSE(ChainObserver::Saw(VK_SNAPSHOT, false)) << "the program's hook is not first: no reinstall came";
    ASSERT_TRUE(WaitOverlay(true));
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
    ASSERT_TRUE(WaitOverlay(false));
    EXPECT_EQ(testdriver::FindTopLevelWindow(e2e::kMainClass, e2e::kMainCaption, 0, 0),
              testdriver::FindTopLevelWindow(e2e::kMainClass, e2e::kMainCaption, 0, program->Pid()))
        << "the same program, not a restarted one";
}

TEST_F(Hotkeys, AFloodOfKeysWhileTheOverlayShowsLeavesTheHookWorking) {
    ChainObserver observer;
    ASSERT_TRUE(observer.Installed());
    StartHooked();
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    // 500 presses of keys that are no hotkey, in one go.
    std::vector<INPUT> flood;
    for (int i = 0; i < 500; ++i) {
        for (bool up : {false, true}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = static_cast<WORD>('A' + i % 26);
            in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            flood.push_back(in);
        }
    }
    const int before = ChainObserver::Total();
    ASSERT_EQ(SendInput(static_cast<UINT>(flood.size()), flood.data(), sizeof(INPUT)), flood.size());
    // The program's hook passed every one of them on before the observer saw the last.
    ASSERT_TRUE(testdriver::WaitFor([&] { return ChainObserver::Total() - before >= 1000; }, kTimeoutMs))
        << ChainObserver::Total() - before << " of 1000 keys came through";
    EXPECT_TRUE(OverlayShowing());
    ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE)); // the cancel key still reaches the program
    ASSERT_TRUE(WaitOverlay(false));
    ExitAndExpectNoPicture();
}

TEST_F(Hotkeys, AutoRepeatOfAHotKeyIsNoSecondPressButADeliberateOneIs) {
    StartHooked();
    // Held PrintScreen: one press and repeats without a release. The overlay stays open; nothing is stored.
    ASSERT_TRUE(testdriver::KeyDown(VK_SNAPSHOT));
    ASSERT_TRUE(WaitOverlay(true));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(testdriver::KeyDown(VK_SNAPSHOT));
    // A click reaches the overlay only after every action the repeats posted (posted messages go before input): it
    // finds the same capture running.
    HWND overlay = nullptr;
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
        if (w.className == L"TScreenCroper" && w.visible)
            overlay = w.hwnd;
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(testdriver::Click(300, 400));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    EXPECT_TRUE(e2e::SavedPictures(desktop).empty());
    ASSERT_TRUE(testdriver::KeyUp(VK_SNAPSHOT));
    // A press after the release is deliberate: the whole desktop is stored.
    ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
    std::optional<std::wstring> name = WaitForPicture(desktop);
    ASSERT_TRUE(name);
    std::optional<e2e::Picture> picture = e2e::LoadPicture(desktop + L"\\" + *name);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    ASSERT_TRUE(WaitOverlay(false));
    e2e::RemovePictures(desktop);

    // Held RCtrl+PrintScreen: one picture of the active window, not one per repeat.
    SetForegroundWindow(pattern->hwnd);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, 5000));
    ASSERT_TRUE(testdriver::KeyDown(VK_RCONTROL));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(testdriver::KeyDown(VK_SNAPSHOT));
    ASSERT_TRUE(testdriver::KeyUp(VK_SNAPSHOT));
    ASSERT_TRUE(testdriver::KeyUp(VK_RCONTROL));
    ASSERT_TRUE(WaitForPicture(desktop));
    EXPECT_FALSE(testdriver::WaitFor([&] { return e2e::SavedPictures(desktop).size() > 1; }, 2000));
}

namespace {
const wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
const wchar_t kSnippingValue[] = L"PrintScreenKeyForSnippingEnabled";

std::optional<DWORD> SnippingSetting() {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kKeyboardKey, kSnippingValue, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}
void SetSnippingSetting(std::optional<DWORD> value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKeyboardKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueExW(key, kSnippingValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof(DWORD));
    else
        RegDeleteValueW(key, kSnippingValue);
    RegCloseKey(key);
}
} // namespace

TEST_F(Hotkeys, SnippingKeySettingIsOfferedOnceAndSwitchedOffOnlyOnYes) {
    const std::wstring caption = L"Glimmet: клавиша PrintScreen";
    struct Case {
        const char* what;
        int button;
        DWORD settingAfter;
    } cases[] = {{"yes switches it off", IDYES, 0}, {"no keeps it and is remembered", IDNO, 1}};
    // Whatever happens, the prefix's later tests see no such setting.
    struct Cleanup {
        ~Cleanup() { SetSnippingSetting(std::nullopt); }
    } cleanup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Glimmet\\HotKeys");
        SetSnippingSetting(1);
        StartHooked();
        HWND box = testdriver::FindMessageBox(caption, kTimeoutMs, program->Pid());
        ASSERT_NE(box, nullptr);
        EXPECT_NE(testdriver::MessageBoxText(box).find(L"Отключить этот параметр для вашей учётной записи?"),
                  std::wstring::npos);
        ASSERT_TRUE(testdriver::PressButton(box, c.button));
        ASSERT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
        // Written right after the box has closed.
        EXPECT_TRUE(
            testdriver::WaitFor([&] { return SnippingSetting() == std::optional<DWORD>(c.settingAfter); }, kTimeoutMs));
        // The hotkeys work meanwhile and afterwards.
        ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
        ASSERT_TRUE(WaitOverlay(true));
        ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
        ASSERT_TRUE(WaitOverlay(false));
        testdriver::Post(window, e2e::kExitRequestMessage);
        ASSERT_TRUE(program->WaitForExit(kTimeoutMs).has_value());

        // Asked once: the next start shows no box. The start's ready balloon follows the question, which waits for
        // an answer: with the balloon up, a box would be up too (once the last start's balloon has gone).
        ASSERT_TRUE(testdriver::WaitFor([] { return !e2e::BalloonShowing(); }, 30000));
        StartHooked();
        ASSERT_TRUE(testdriver::WaitFor(&e2e::BalloonShowing, kTimeoutMs)) << "the ready balloon";
        EXPECT_EQ(testdriver::FindMessageBox(caption, 0, program->Pid()), nullptr);
        testdriver::Post(window, e2e::kExitRequestMessage);
        ASSERT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
    }
}
