// Every window of the program at the DPI of the session (96, or 144 and 192 in the scaled sessions): each caption
// measured in its control's own font fits the control, keeps clear of the window's edges, the font is the UI face at
// this DPI, and the window is its 96 DPI size times the scale, or larger where a caption needs it.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TestDriver.h"
#include "app/About.h"
#include "app/TrayMenu.h"
#include "app/TrayMenuModel.h"
#include "base/Texts.h"
#include "capture/ConfirmPanel.h"
#include "history/HistoryFormUnit.h"
#include "history/HistoryScrollBox.h"
#include "hotkeys/HotKeyEdit.h"
#include "hotkeys/HotKeySet.h"
#include "app/Viewer.h"

namespace {
// Like the shipped program (its manifest), these tests see the monitor's DPI in physical pixels. Set before any
// window of the binary exists.
const bool kPerMonitorAware = [] {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    return GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) == DPI_AWARENESS_PER_MONITOR_AWARE;
}();

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// The face every caption must use, found independently of the program: Segoe UI where the system has it (11 px
// at 96 DPI for Tahoma, 12 px for Segoe UI), Tahoma otherwise.
int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}
bool SystemHasSegoeUi() {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(wanted.lfFaceName, L"Segoe UI");
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &wanted, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}
const wchar_t* ExpectedFace() {
    return SystemHasSegoeUi() ? L"Segoe UI" : L"Tahoma";
}
int ExpectedTextHeightAt96() {
    return SystemHasSegoeUi() ? 12 : 11;
}

int Scaled(int value, UINT dpi) {
    return MulDiv(value, static_cast<int>(dpi), 96);
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool IsCheckOrRadio(HWND button) {
    switch (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

// Measures every visible captioned button and label of the window with GetTextExtentPoint32 (DrawText for labels,
// which wrap) in the font the control itself uses, against the control's client area and the window's edges.
void ExpectCaptionsFit(HWND window, const char* name) {
    SCOPED_TRACE(name);
    const UINT dpi = GetDpiForWindow(window);
    ASSERT_NE(dpi, 0u);
    const SIZE form = ClientSize(window);
    int checked = 0;
    for (HWND control : Descendants(window)) {
        const std::wstring className = ClassOf(control);
        const std::wstring text = TextOf(control);
        const bool link = className == L"GlimmetLinkLabel";
        if (text.empty() || !IsWindowVisible(control) || (className != L"Button" && className != L"Static" && !link))
            continue;
        SCOPED_TRACE(testing::Message() << "caption \"" << testing::PrintToString(text) << "\"");
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << "the control has the form's font";
        LOGFONTW used{};
        GetObjectW(font, sizeof used, &used);
        EXPECT_STREQ(used.lfFaceName, ExpectedFace());
        // A link is larger, in the same face.
        EXPECT_TRUE(link || -used.lfHeight == Scaled(ExpectedTextHeightAt96(), dpi)) << -used.lfHeight;

        ScopedGetDc dc(control);
        ScopedSelect select(dc.get(), font);
        const SIZE client = ClientSize(control);
        int textLeft = 0;
        int textRight = 0;
        int textBottom = 0;
        if (className == L"Button") {
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
            // A button's text keeps clear of its frame and of the focus rectangle inside it on both sides; a check
            // box's text needs the box and the gap after it.
            const int before = IsCheckOrRadio(control) ? GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + Scaled(3, dpi)
                                                       : Scaled(10, dpi);
            const int after = IsCheckOrRadio(control) ? 0 : Scaled(10, dpi);
            EXPECT_LE(before + extent.cx + after, client.cx) << "width";
            EXPECT_LE(extent.cy, client.cy) << "height";
            textLeft = IsCheckOrRadio(control) ? before : (client.cx - extent.cx) / 2;
            textRight = textLeft + extent.cx;
            textBottom = (client.cy + extent.cy) / 2;
        } else if (link) {
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
            EXPECT_LE(extent.cx, client.cx) << "width";
            EXPECT_LE(extent.cy, client.cy) << "height";
            textLeft = client.cx - extent.cx; // drawn from the right
            textRight = client.cx;
            textBottom = (client.cy + extent.cy) / 2;
        } else {
            RECT block{0, 0, client.cx, 0};
            DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &block,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            EXPECT_LE(block.right, client.cx) << "width (a word longer than the label)";
            EXPECT_LE(block.bottom, client.cy) << "height of the wrapped text";
            const LONG_PTR align = GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
            textLeft = align == SS_CENTER  ? (client.cx - block.right) / 2
                       : align == SS_RIGHT ? client.cx - block.right
                                           : 0;
            textRight = textLeft + block.right;
            textBottom = block.bottom;
        }
        // The text keeps clear of the window's edges.
        POINT span[2] = {{textLeft, 0}, {textRight, textBottom}};
        MapWindowPoints(control, window, span, 2);
        EXPECT_GE(span[0].x, Scaled(4, dpi)) << "left edge";
        EXPECT_LE(span[1].x, form.cx - Scaled(4, dpi)) << "right edge";
        EXPECT_LE(span[1].y, form.cy - Scaled(4, dpi)) << "bottom edge";
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the window has captions";
}

// The client size is the 96 DPI size times the scale (within a pixel for rounding), or more where a text needs it.
void ExpectScaledSize(HWND window, SIZE at96, const char* name) {
    SCOPED_TRACE(name);
    const UINT dpi = GetDpiForWindow(window);
    const SIZE size = ClientSize(window);
    EXPECT_GE(size.cx, Scaled(at96.cx, dpi) - 1) << "width";
    EXPECT_GE(size.cy, Scaled(at96.cy, dpi) - 1) << "height";
    std::printf("%s at %u DPI: client %ld x %ld\n", name, dpi, size.cx, size.cy);
}

KBDHK Combination(const std::wstring& text) {
    KBDHK combination;
    combination.FromText(text);
    return combination;
}

class WindowScale : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kPerMonitorAware) << GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    }
    ~WindowScale() override { testdriver::PumpMessages(30); }
};

TEST_F(WindowScale, ResultWindowInBothStates) {
    TViewerForm viewer(nullptr, nullptr, nullptr);
    viewer.ShowUploadResult(L"http://127.0.0.1:8765/file/abcdefgh");
    ExpectCaptionsFit(viewer.Handle(), "result window");
    ExpectScaledSize(viewer.Handle(), SIZE{584, 74}, "result window");
    SendMessageW(GetDlgItem(viewer.Handle(), TViewerForm::kAddCommentButtonId), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(GetDlgItem(viewer.Handle(), TViewerForm::kAddCommentButtonId)), PublishCommentString);
    ExpectCaptionsFit(viewer.Handle(), "result window, comment mode");
    ExpectScaledSize(viewer.Handle(), SIZE{584, 74 + 144}, "result window, comment mode");
    viewer.Close();
}

TEST_F(WindowScale, ConfirmPanel) {
    // A stand-in for the overlay: the panel only needs a parent window on the monitor.
    HWND overlay = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(overlay, nullptr);
    {
        ConfirmPanel panel(overlay);
        const UINT dpi = GetDpiForWindow(overlay);
        panel.ShowAt(POINT{20, 20}, dpi);
        EXPECT_EQ(ClientSize(panel.Handle()).cx, ConfirmPanel::SizeForDpi(dpi).cx) << "placement uses the real size";
        ExpectCaptionsFit(panel.Handle(), "confirm panel");
        ExpectScaledSize(panel.Handle(), SIZE{201, 94}, "confirm panel");
    }
    DestroyWindow(overlay);
}

TEST_F(WindowScale, AboutWindow) {
    TAboutForm about(L"http://127.0.0.1:8765");
    about.ShowAbout();
    ExpectCaptionsFit(about.Handle(), "about window");
    ExpectScaledSize(about.Handle(), SIZE{690, 209}, "about window");
    ShowWindow(about.Handle(), SW_HIDE);
}

TEST_F(WindowScale, HotKeyEditor) {
    THotKeyEditForm editor(nullptr);
    const wchar_t* combinations[] = {L"PrintScreen", L"RCtrl+PrintScreen", L"LAlt+PrintScreen"};
    for (int action = 0; action < kHotKeyActionCount; ++action)
        editor.AddHotKeyRow(HotKeyCaption(action), Combination(combinations[action % 3]));
    ShowWindow(editor.Handle(), SW_SHOW);
    ExpectCaptionsFit(editor.Handle(), "hotkey editor");
    ExpectScaledSize(editor.Handle(), SIZE{513, kHotKeyActionCount * 26 - 1 + 42 + 37}, "hotkey editor");

    const UINT dpi = GetDpiForWindow(editor.Handle());
    const SIZE form = ClientSize(editor.Handle());
    RECT panel{};
    int rows = 0;
    for (HWND child : Descendants(editor.Handle())) {
        const std::wstring className = ClassOf(child);
        if (className == L"HotKeyPanel") {
            GetWindowRect(child, &panel);
            MapWindowPoints(nullptr, editor.Handle(), reinterpret_cast<POINT*>(&panel), 2);
        }
        if (className != L"HotKeyItem")
            continue;
        // Each row's caption ends well before the frame of its combination's box.
        HWND radio = FindWindowExW(child, nullptr, L"Button", nullptr);
        HWND edit = FindWindowExW(child, nullptr, L"Edit", nullptr);
        ASSERT_TRUE(radio && edit);
        const std::wstring caption = TextOf(radio);
        SCOPED_TRACE(testing::Message() << "row \"" << testing::PrintToString(caption) << "\"");
        ScopedGetDc dc(radio);
        ScopedSelect select(dc.get(), reinterpret_cast<HFONT>(SendMessageW(radio, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
        POINT textEnd{GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + Scaled(3, dpi) + extent.cx, 0};
        MapWindowPoints(radio, child, &textEnd, 1);
        RECT editRect{};
        GetWindowRect(edit, &editRect);
        MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&editRect), 2);
        const int frameLeft = editRect.left - Scaled(4, dpi);
        EXPECT_LE(textEnd.x + Scaled(8, dpi), frameLeft) << "the caption runs into the box";
        ++rows;
    }
    EXPECT_EQ(rows, kHotKeyActionCount);
    // The intro's lines keep clear of the window's sides and end above the rows.
    HWND intro = nullptr;
    for (HWND child : Descendants(editor.Handle()))
        if (TextOf(child) == HotKeyEditInfoString)
            intro = child;
    ASSERT_NE(intro, nullptr);
    ScopedGetDc dc(intro);
    ScopedSelect select(dc.get(), reinterpret_cast<HFONT>(SendMessageW(intro, WM_GETFONT, 0, 0)));
    const SIZE introSize = ClientSize(intro);
    RECT block{0, 0, introSize.cx, 0};
    DrawTextW(dc.get(), HotKeyEditInfoString.c_str(), -1, &block, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    POINT lines[2] = {{(introSize.cx - block.right) / 2, 0}, {(introSize.cx + block.right) / 2, block.bottom}};
    MapWindowPoints(intro, editor.Handle(), lines, 2);
    EXPECT_GE(lines[0].x, Scaled(12, dpi));
    EXPECT_LE(lines[1].x, form.cx - Scaled(12, dpi));
    EXPECT_LE(lines[1].y, panel.top);
    ShowWindow(editor.Handle(), SW_HIDE);
}

TEST_F(WindowScale, HistoryWindowAndItsEntries) {
    THistoryForm history(nullptr, THistoryForm::Actions{});
    HistoryStorageItems records(3);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].UploadTime = 46000.5 + static_cast<double>(i);
        records[i].ImageID = L"id" + std::to_wstring(i);
        records[i].URL = L"http://127.0.0.1:8765/file/id" + std::to_wstring(i);
    }
    records[0].Comment = L"ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩ"; // as many letters as are shown whole, wider than the room
    records[1].Comment = L"Короткий";
    history.ShowEntries(records);
    ShowWindow(history.Handle(), SW_SHOW);
    ExpectCaptionsFit(history.Handle(), "history window");
    ExpectScaledSize(history.Handle(), SIZE{509, 427}, "history window");

    // The entries are 72 pixels high at 96 DPI: the same part of two neighbouring rows is one entry apart. The
    // entries measure their parts when they are first painted.
    RedrawWindow(history.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HWND scroll = nullptr;
    testdriver::WaitFor(
        [&] {
            for (HWND child : Descendants(history.Handle()))
                if (SendMessageW(child, HistoryScrollBox::kPartCentreMessage, 0,
                                 static_cast<LPARAM>(HistoryItemPart::CheckBox)) > 0)
                    scroll = child;
            return scroll != nullptr;
        },
        5000);
    ASSERT_NE(scroll, nullptr) << "no entry measured its parts";
    // What each entry paints fits its place in its font, whole or ended with "…" where the whole does not.
    int cut = 0;
    for (size_t row = 0; row < records.size(); ++row) {
        std::vector<PaintedText> texts;
        ASSERT_GT(SendMessageW(scroll, HistoryScrollBox::kPaintedTextsMessage, row, reinterpret_cast<LPARAM>(&texts)),
                  0);
        for (const PaintedText& text : texts) {
            SCOPED_TRACE(testing::Message() << "row " << row << " \"" << testing::PrintToString(text.whole) << "\"");
            ScopedGetDc dc(scroll);
            ScopedSelect select(dc.get(), text.font);
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), text.shown.c_str(), static_cast<int>(text.shown.size()), &extent);
            EXPECT_LE(extent.cx, text.rect.right - text.rect.left);
            EXPECT_LE(extent.cy, text.rect.bottom - text.rect.top);
            if (text.shown != text.whole) {
                ASSERT_FALSE(text.shown.empty());
                EXPECT_EQ(text.shown.back(), L'\u2026');
                EXPECT_EQ(text.whole.compare(0, text.shown.size() - 1, text.shown, 0, text.shown.size() - 1), 0);
                ++cut;
            }
        }
    }
    EXPECT_GE(cut, 1) << "the long comment is ended with an ellipsis";
    const LRESULT first =
        SendMessageW(scroll, HistoryScrollBox::kPartCentreMessage, 0, static_cast<LPARAM>(HistoryItemPart::CheckBox));
    const LRESULT second =
        SendMessageW(scroll, HistoryScrollBox::kPartCentreMessage, 1, static_cast<LPARAM>(HistoryItemPart::CheckBox));
    ASSERT_GT(second, 0);
    const UINT dpi = GetDpiForWindow(history.Handle());
    EXPECT_NEAR(HIWORD(second) - HIWORD(first), Scaled(72, dpi), 1);
    ShowWindow(history.Handle(), SW_HIDE);
}

// The tray menu's images are drawn for the system DPI: 16, 24 and 32 pixels at 100, 150 and 200 %.
TEST_F(WindowScale, TrayMenuImagesMatchTheScale) {
    const int dpi = static_cast<int>(GetDpiForSystem());
    const int expected = dpi >= 192 ? 32 : dpi >= 144 ? 24 : 16;
    // The images are the program's resources: read from Glimmet.exe beside the tests.
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe = path;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Glimmet.exe";
    HMODULE program = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << GetLastError();
    TrayMenu tray(program);
    UniqueMenu menu = tray.Build(TrayMenuModel{});
    int images = 0;
    for (int i = 0; i < GetMenuItemCount(menu.get()); ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_BITMAP;
        GetMenuItemInfoW(menu.get(), static_cast<UINT>(i), TRUE, &item);
        BITMAP bitmap{};
        if (!item.hbmpItem || !GetObjectW(item.hbmpItem, sizeof bitmap, &bitmap))
            continue;
        EXPECT_EQ(bitmap.bmWidth, expected) << "item " << i;
        EXPECT_EQ(bitmap.bmHeight, expected) << "item " << i;
        ++images;
    }
    EXPECT_GE(images, 5);
    menu.reset();
    FreeLibrary(program);
}

} // namespace
