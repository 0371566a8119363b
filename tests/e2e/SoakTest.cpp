// One long run of the shipped program: a thousand captures to files and the clipboard and two hundred uploads to
// the reference service, through every path that makes and frees GDI objects, windows, handles and memory (the
// overlay in its ways of ending, the instant shot, the active-window shot, each file format, the clipboard, the
// upload with its result window, history record, preview and comment, the tray menu, the history window opened,
// scrolled and closed). The program's objects are counted after a warm-up and at the end; they must not grow, and no
// upload may be missing from the history.
// Test fixtures: glimmet_service (the harness starts it before these tests run)
#include <gtest/gtest.h>

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "ProcessCounters.h"
#include "TestDriver.h"

namespace {
using e2e::kTimeoutMs;

// The rounds set the run's length: each round's region request waits for the program's next one-second re-arm, so
// the run takes at least kRounds seconds (about 160 s in all under Wine).
constexpr int kRounds = 140;
// Wine's cache of display DCs grows once in steps of a DC with its clip region and bitmap, seen anywhere in the first
// 60 rounds (between rounds 10 and 20 without the history window, between 40 and 60 with it), and then stays.
constexpr int kWarmUpRounds = 60;
constexpr int kCaptures = 1000; // stored to files or the clipboard
constexpr int kUploads = 200;

// What the program may still hold at the end beyond what it held after the warm-up. After it every path of the run
// still repeats at least 8 times (the cancelled overlay 8, comments, the tray menu and the history window about 20,
// the other overlay kinds 8 to 16, active-window shots and uploads hundreds), so a bound below 8 shows a leak of one
// object per event on any path; the margin above zero takes what a system library may still create once (a cached font
// or brush, a worker thread's handle not yet closed when sampled).
constexpr long long kGdiBound = 4;
constexpr long long kUserBound = 2;
constexpr long long kHandleBound = 6;
// Memory: 2 MiB, half of one frozen 1280x800 desktop; the 570 captures after the warm-up keeping 3.6 KiB each, or
// its 114 uploads 18 KiB each, would pass it.
constexpr long long kPrivateBytesBound = 2ll << 20;

constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr WORD kActiveWindowKey = VK_F9;
constexpr WORD kInstantShotCommand = 108;
constexpr WORD kFormatCommandBase = 200;
constexpr WORD kDestinationCommandBase = 210;
constexpr int kCopyLinkButtonId = 103, kAddCommentButtonId = 104, kCommentEditId = 101;
const std::wstring kHistoryPath = e2e::kKeyPath + L"\\History";

enum Destination : int { Upload = 0, Desktop = 1, Clipboard = 3 };
enum Format : int { Jpeg = 0, Png = 1, Bmp = 2 };

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The address the harness's service fixture wrote (tests/wine/service.sh), or empty text without one.
std::wstring ServiceAddress() {
    std::wstring path = L"Z:" + Widen(GLIMMET_SERVICE_URL_FILE);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    std::ifstream file(path.c_str());
    std::string url;
    std::getline(file, url);
    return Widen(url);
}

// The status of one plain request from the test itself.
DWORD HttpStatus(const wchar_t* verb, const std::wstring& url) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts))
        return 0;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    HINTERNET session = WinHttpOpen(L"glimmet-soak", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET connection = WinHttpConnect(session, host.c_str(), parts.nPort, 0);
    HINTERNET request = WinHttpOpenRequest(connection, verb, path.c_str(), nullptr, nullptr, nullptr, 0);
    DWORD status = 0;
    if (WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr)) {
        DWORD size = sizeof status;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                            nullptr);
    }
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    return status;
}

struct HistoryRecord {
    std::wstring imageId, url, preview;
};

std::wstring RecordText(const std::wstring& entryPath, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, entryPath.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return {};
    return buffer;
}

// The program runs without a manifest's execution level, so on Windows its HKLM writes and this test's reads both go
// through the same registry virtualisation; under Wine there is none. Either way HKLM shows what the program wrote.
DWORD HistoryRecordCount() {
    HKEY history = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHistoryPath.c_str(), 0, KEY_READ, &history) != ERROR_SUCCESS)
        return 0;
    DWORD entries = 0;
    RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &entries, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(history);
    return entries;
}

std::vector<HistoryRecord> HistoryRecords() {
    std::vector<HistoryRecord> records;
    HKEY history = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHistoryPath.c_str(), 0, KEY_READ, &history) != ERROR_SUCCESS)
        return records;
    for (DWORD index = 0;; ++index) {
        wchar_t name[64] = {};
        DWORD length = 64;
        if (RegEnumKeyExW(history, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring entry = kHistoryPath + L"\\" + name;
        records.push_back(
            {RecordText(entry, L"ImageID"), RecordText(entry, L"URL"), RecordText(entry, L"PreviewPicturePath")});
    }
    RegCloseKey(history);
    return records;
}

std::vector<std::wstring> FilesIn(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW(pattern.c_str(), &entry);
    if (found == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(found, &entry));
    FindClose(found);
    return names;
}

long long Growth(std::uint64_t end, std::uint64_t start) {
    return static_cast<long long>(end) - static_cast<long long>(start);
}

class Soak : public e2e::Capture {
protected:
    void SetUp() override {
        e2e::Capture::SetUp();
        if (HasFatalFailure())
            return;
        service = ServiceAddress();
        if (service.empty())
            FAIL() << "no reference service: the service.setup fixture found no glimmet-service";
        ASSERT_EQ(HttpStatus(L"POST", service + L"/admin/reset"), 200u);
        // An ordinary window, not a topmost one as in the shorter tests: Wine hands the activation on asynchronously
        // when the result window goes, and the pattern, raised late, would otherwise cover the overlay opened
        // meanwhile.
        SetWindowPos(pattern->hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        e2e::StoreString(L"ServiceUrl", service);
        e2e::StoreDword(L"FileSaveLocation", Desktop);
        e2e::StoreDword(L"FileSaveExtension", Png);
        e2e::StoreDword(L"JPEGQuality", 90);
        e2e::StoreDword(L"NeedActiveWindowBoarder", 0);
        // The result window's coming and going moves the focus all the time, and under Wine about one in a few
        // hundred of the default RCtrl+PrintScreen then never fires (the held Ctrl lost, most likely, when Wine takes
        // the key state afresh from X). A key of its own keeps the active-window shot on the real hook path without
        // that race; the hotkey tests cover the combinations.
        const std::wstring key = L"F9";
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, (e2e::kKeyPath + L"\\HotKeys").c_str(),
                                  L"MakeActiveWindowScreenShotHotKey", REG_SZ, key.c_str(),
                                  static_cast<DWORD>((key.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        dataFolder = e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet";
    }
    void TearDown() override {
        e2e::Capture::TearDown();
        if (!service.empty())
            HttpStatus(L"POST", service + L"/admin/reset");
    }

    // ---- the program's windows ----------------------------------------------------------------------------------

    HWND ProgramWindow(const std::wstring& className) const {
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            if (w.className == className)
                return w.hwnd;
        return nullptr;
    }
    bool Visible(HWND hwnd) const { return hwnd && IsWindowVisible(hwnd); }
    std::wstring ViewerLink() const {
        return testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    }

    // The latest steps, for a failure's message.
    void Note(const std::string& step) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.2f ", static_cast<double>(GetTickCount64() % 1000000) / 1000);
        steps.push_back(stamp + step);
        if (steps.size() > 16)
            steps.pop_front();
    }

    // What the program shows and what waits in its data folder, for a failure's message.
    std::string ProgramState() const {
        std::string state = "visible windows:";
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            if (w.visible)
                state += " " + Narrow(w.className) + " \"" + Narrow(w.caption) + "\"";
        state += "; data folder:";
        for (const std::wstring& name : FilesIn(dataFolder + L"\\*"))
            state += " " + Narrow(name);
        state += "; refused region requests " + std::to_string(refusedRequests) + "; latest steps:";
        for (const std::string& step : steps)
            state += "\n  " + step;
        return state;
    }

    // ---- settings, as the tray menu's items send them -----------------------------------------------------------

    void Choose(Destination destination, Format format) {
        Note("destination " + std::to_string(destination) + " format " + std::to_string(format));
        ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kDestinationCommandBase + destination));
        // The upload always sends JPEG and the clipboard takes a bitmap: the program chooses their format itself.
        if (destination == Desktop) {
            ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kFormatCommandBase + format));
        }
    }
    void SetInstantShot(bool on) {
        if (instantShot != on) {
            ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kInstantShotCommand));
        }
        instantShot = on;
    }

    // ---- triggers: the real hotkeys through the hook, or the action message the hotkey manager posts -------------

    void RequestRegion(bool byKey) {
        Note(byKey ? "region request: PrintScreen" : "region request: message");
        if (byKey) {
            ASSERT_TRUE(testdriver::KeyPress(VK_SNAPSHOT));
        } else {
            ASSERT_TRUE(testdriver::Post(window, e2e::kHotKeyActionMessage, 0));
        }
    }
    void RequestActiveWindow(bool byKey) {
        // The active-window shot takes the foreground window: the pattern. A result window left open closes here
        // first: under X its activation can land after the pattern was made the foreground, and the shot would then
        // find the result window it closes and take nothing. Region requests keep closing it themselves.
        if (Visible(viewer)) {
            ASSERT_TRUE(testdriver::Post(viewer, WM_CLOSE));
            ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(viewer); }, kTimeoutMs));
        }
        BringPatternToFront();
        ASSERT_FALSE(HasFatalFailure());
        Note(byKey ? "active-window request: F9" : "active-window request: message");
        if (byKey) {
            ASSERT_TRUE(testdriver::KeyPress(kActiveWindowKey));
        } else {
            ASSERT_TRUE(testdriver::Post(window, e2e::kHotKeyActionMessage, 1));
        }
    }

    // As the user clicking the pattern window. Asked again now and then: a window of the program coming or going can
    // take the request's place.
    void BringPatternToFront() {
        if (GetForegroundWindow() == pattern->hwnd)
            return;
        bool foreground = false;
        for (int attempt = 0; attempt < 20 && !foreground; ++attempt) {
            SetForegroundWindow(pattern->hwnd);
            foreground = testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, 250);
        }
        ASSERT_TRUE(foreground) << ProgramState();
    }

    // A region request is refused for the rest of the second in which the last one started; the program re-arms
    // captures on its one-second timer. A refused request changes nothing, so it is sent again.
    template <class Arrived> bool RequestRegionUntil(bool byKey, Arrived arrived) {
        // A request sent before the next tick would only be refused: the rest of that second is waited out.
        const ULONGLONG rearmed = lastRegionCapture + 1100;
        if (GetTickCount64() < rearmed)
            testdriver::PumpMessages(static_cast<DWORD>(rearmed - GetTickCount64()));
        for (int attempt = 0; attempt < 8; ++attempt) {
            RequestRegion(byKey);
            if (testdriver::WaitFor(arrived, 1500)) {
                Note("region request taken");
                lastRegionCapture = GetTickCount64();
                return true;
            }
            ++refusedRequests;
        }
        return false;
    }
    bool OpenOverlayFor(bool byKey) {
        return RequestRegionUntil(byKey, [&] { return Visible(overlay) && DarkenedPatternOnScreen(); });
    }

    // ---- what a capture leaves --------------------------------------------------------------------------------

    // The one picture on the desktop, of this size; decoded, then deleted.
    void TakeSavedPicture(int width, int height) {
        std::optional<std::wstring> name = WaitForPicture(desktop);
        ASSERT_TRUE(name) << "capture " << captures;
        const std::wstring path = desktop + L"\\" + *name;
        std::optional<e2e::Picture> picture = e2e::LoadPicture(path);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, width) << Narrow(*name);
        EXPECT_EQ(picture->height, height) << Narrow(*name);
        ASSERT_TRUE(testdriver::WaitFor([&] { return DeleteFileW(path.c_str()) != FALSE; }, kTimeoutMs));
        ++captures;
    }
    void TakeClipboardPicture(int width, int height) {
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                std::optional<testdriver::Bitmap> bitmap = testdriver::ReadClipboardBitmap(200);
                return bitmap && bitmap->width == width && bitmap->height == height;
            },
            kTimeoutMs))
            << "capture " << captures;
        ASSERT_TRUE(testdriver::EmptyClipboardContents());
        ++captures;
    }
    // The upload's history record, and the end of its flow: the picture waiting for it in the outbox is deleted last.
    void TakeUpload(bool resultWindow) {
        Note("waiting for upload " + std::to_string(uploads));
        const DWORD expected = static_cast<DWORD>(uploads + 1);
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                return HistoryRecordCount() == expected && FilesIn(dataFolder + L"\\*").empty() &&
                       FilesIn(dataFolder + L"\\Outbox\\*").empty();
            },
            30000))
            << "upload " << uploads << ": " << HistoryRecordCount() << " records; " << ProgramState();
        ++uploads;
        if (!resultWindow) {
            EXPECT_FALSE(Visible(viewer));
            return;
        }
        ASSERT_TRUE(Visible(viewer));
        const std::wstring link = ViewerLink();
        ASSERT_NE(link, lastLink) << "the result window shows the new upload";
        lastLink = link;
        links.push_back(link);
        DismissResult();
    }

    // The user leaves the result window in one of its ways: the copy button, closing it, publishing a comment
    // first, or leaving it up for the next capture to close.
    void DismissResult() {
        const int way = resultWindows++ % 8;
        Note("result window: way " + std::to_string(way));
        if (way == 3) {
            PressViewerButton(kAddCommentButtonId);
            HWND edit = GetDlgItem(viewer, kCommentEditId);
            ASSERT_TRUE(testdriver::WaitFor([&] { return IsWindowVisible(edit) != FALSE; }, kTimeoutMs));
            const std::wstring text = L"Комментарий " + std::to_wstring(comments);
            testdriver::Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            PressViewerButton(kAddCommentButtonId);
            ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(edit); }, kTimeoutMs)) << "published";
            ++comments;
        }
        if (way == 0) {
            PressViewerButton(kCopyLinkButtonId);
        } else if (way == 2 || way == 6) {
            return; // a region request closes it, and the soak itself before an active-window request
        } else {
            ASSERT_TRUE(testdriver::Post(viewer, WM_CLOSE));
        }
        ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(viewer); }, kTimeoutMs));
    }
    // Sent as the command the button sends, so that no balloon coming or going can take the click away.
    void PressViewerButton(int id) {
        HWND button = GetDlgItem(viewer, id);
        ASSERT_TRUE(testdriver::Post(viewer, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)));
    }

    // ---- the steps of a round ---------------------------------------------------------------------------------

    // A region drawn on the pattern: 200 x 180 pixels, confirmed with Enter or the OK button.
    void DrawAndConfirm(bool byKey) {
        ASSERT_TRUE(OpenOverlayFor(byKey)) << ProgramState();
        DrawRegion(200, 180);
        ASSERT_FALSE(HasFatalFailure());
        Confirm(byKey);
    }
    // A drag of this size from 50,40 into the pattern, until the confirm panel shows: a balloon coming up in the
    // middle of a drag (the link-copied one comes some seconds after the click) takes the mouse away from the
    // overlay, which then ends the drag without a release; the user draws again.
    void DrawRegion(int width, int height) {
        const int left = pattern->Left() + 50, top = pattern->Top() + 40;
        for (int attempt = 0; attempt < 3; ++attempt) {
            Note("drag");
            ASSERT_TRUE(Drag(left, top, left + width, top + height));
            if (WaitForConfirmPanel(overlay, 3000))
                return;
            ++redrawnRegions;
        }
        HWND under = WindowFromPoint(POINT{left, top});
        DWORD owner = 0;
        GetWindowThreadProcessId(under, &owner);
        RECT r{};
        GetWindowRect(overlay, &r);
        FAIL() << "no confirm panel after three drags; at the drag's start: " << Narrow(testdriver::ClassNameOf(under))
               << " of pid " << owner << " (program " << program->Pid() << "), foreground "
               << Narrow(testdriver::ClassNameOf(GetForegroundWindow())) << ", capture "
               << Narrow(testdriver::ClassNameOf(GetCapture())) << ", overlay " << r.left << "," << r.top << ","
               << r.right << "," << r.bottom << "; " << ProgramState();
    }
    static bool WaitForConfirmPanel(HWND overlay, DWORD timeoutMs = kTimeoutMs) {
        return testdriver::WaitFor(
            [&] {
                HWND panel = FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr);
                return panel && IsWindowVisible(panel);
            },
            timeoutMs);
    }
    void Confirm(bool byKey) {
        Note(byKey ? "confirm: Enter" : "confirm: OK button");
        HWND panel = FindWindowExW(overlay, nullptr, L"GlimmetConfirmPanel", nullptr);
        auto pressOk = [&] {
            return testdriver::Post(panel, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(panel, IDOK)));
        };
        if (byKey) {
            ASSERT_TRUE(testdriver::KeyPress(VK_RETURN)); // the focus is on "ОК"
            // A balloon coming up can take the focus, and the key with it; the user then clicks the button.
            if (!testdriver::WaitFor([&] { return !Visible(overlay); }, 3000)) {
                ++lostConfirmKeys;
                ASSERT_TRUE(pressOk());
            }
        } else {
            ASSERT_TRUE(pressOk());
        }
        ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(overlay); }, kTimeoutMs)) << ProgramState();
    }

    // One capture through the overlay or the instant shot; the ten kinds take turns.
    void OverlayStep(int round) {
        const int kind = round % 10;
        Note("round " + std::to_string(round) + ": overlay kind " + std::to_string(kind));
        const bool byKey = kind % 2 == 1;
        const int desktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const int desktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        switch (kind) {
        case 0:
        case 1:
        case 2:
            Choose(Desktop, kind == 0 ? Png : kind == 1 ? Bmp : Jpeg);
            DrawAndConfirm(byKey);
            TakeSavedPicture(200, 180);
            break;
        case 3:
            Choose(Clipboard, Bmp);
            ASSERT_TRUE(testdriver::EmptyClipboardContents());
            DrawAndConfirm(byKey);
            TakeClipboardPicture(200, 180);
            break;
        case 4:
        case 9:
            Choose(Upload, Jpeg);
            DrawAndConfirm(byKey);
            TakeUpload(true);
            break;
        case 5: // the instant shot: the whole desktop, no overlay
            Choose(Desktop, Png);
            SetInstantShot(true);
            ASSERT_TRUE(RequestRegionUntil(byKey, [&] { return !e2e::SavedPictures(desktop).empty(); }));
            TakeSavedPicture(desktopWidth, desktopHeight);
            SetInstantShot(false);
            break;
        case 6: // a click without a drag: the whole desktop
            Choose(Desktop, Bmp);
            ASSERT_TRUE(OpenOverlayFor(byKey));
            ASSERT_TRUE(testdriver::Click(pattern->Left() + 200, pattern->Top() + 150));
            ASSERT_TRUE(WaitForConfirmPanel(overlay));
            Confirm(byKey);
            TakeSavedPicture(desktopWidth, desktopHeight);
            break;
        case 7: // a second request while the overlay shows: the whole desktop
            Choose(Desktop, Jpeg);
            ASSERT_TRUE(OpenOverlayFor(byKey));
            DrawRegion(100, 100);
            ASSERT_FALSE(HasFatalFailure());
            RequestRegion(byKey);
            ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(overlay); }, kTimeoutMs));
            TakeSavedPicture(desktopWidth, desktopHeight);
            break;
        case 8: // Esc: nothing is stored
            ASSERT_TRUE(OpenOverlayFor(byKey));
            ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
            ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(overlay); }, kTimeoutMs));
            break;
        }
    }

    // Active-window shots of the pattern's client area: to each format on the desktop, and the clipboard.
    void ActiveWindowCapture() {
        const int turn = activeShots++;
        const bool byKey = turn % 2 == 0;
        switch (turn % 4) {
        case 0:
        case 1:
        case 2:
            Choose(Desktop, turn % 4 == 0 ? Png : turn % 4 == 1 ? Bmp : Jpeg);
            RequestActiveWindow(byKey);
            TakeSavedPicture(e2e::kPatternWidth, e2e::kPatternHeight);
            break;
        default:
            Choose(Clipboard, Bmp);
            ASSERT_TRUE(testdriver::EmptyClipboardContents());
            RequestActiveWindow(byKey);
            TakeClipboardPicture(e2e::kPatternWidth, e2e::kPatternHeight);
            break;
        }
    }
    // One in ten with the instant shot on, which shows no result window.
    void ActiveWindowUpload() {
        const bool instant = activeUploads++ % 10 == 9;
        Choose(Upload, Jpeg);
        SetInstantShot(instant);
        RequestActiveWindow(activeUploads % 2 == 0);
        TakeUpload(!instant);
        SetInstantShot(false);
    }

    void OpenAndCloseTrayMenu() {
        ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_RBUTTONUP));
        HWND menu = nullptr;
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == L"#32768" && w.visible)
                        menu = w.hwnd;
                return menu != nullptr;
            },
            kTimeoutMs));
        ASSERT_TRUE(testdriver::KeyPress(VK_ESCAPE));
        ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(menu); }, kTimeoutMs));
    }

    // The tray click's history: checked with the service, listed, scrolled, hovered and closed again; it lists every
    // upload made so far.
    void OpenScrollAndCloseHistory() {
        Note("history window");
        ASSERT_TRUE(testdriver::Post(window, kTrayIconMessage, 0, WM_LBUTTONUP));
        HWND form = nullptr;
        const std::wstring count = L"Выделено: 0/" + std::to_wstring(uploads);
        ASSERT_TRUE(testdriver::WaitFor(
            [&] {
                form = ProgramWindow(L"THistoryForm");
                return Visible(form) && testdriver::CaptionOf(GetDlgItem(form, 202)) == count;
            },
            kTimeoutMs))
            << "expected " << Narrow(count) << "; " << ProgramState();
        HWND box = FindWindowExW(form, nullptr, L"THistoryScrollBox", nullptr);
        for (int page = 0; page < 3; ++page)
            testdriver::Send(box, WM_VSCROLL, SB_PAGEDOWN);
        RECT screen{};
        GetWindowRect(box, &screen);
        testdriver::Post(box, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.left + 40, screen.top + 40));
        // The pointer rests on an entry's check box until its hint shows: the hover and the tooltip's paths run
        // every time, not only when a drag happened to leave the pointer there.
        const WPARAM row = static_cast<WPARAM>(testdriver::Send(box, WM_APP + 41).value_or(0) / 72 + 1);
        LRESULT centre = -1;
        testdriver::WaitFor([&] { return (centre = testdriver::Send(box, WM_APP + 40, row, 1).value_or(-1)) != -1; },
                            kTimeoutMs);
        ASSERT_NE(centre, -1);
        POINT at{static_cast<short>(LOWORD(centre)), static_cast<short>(HIWORD(centre))};
        ClientToScreen(box, &at);
        ASSERT_TRUE(testdriver::MouseMove(at.x, at.y));
        EXPECT_TRUE(testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == L"tooltips_class32" && w.visible) {
                        wchar_t text[64] = {};
                        testdriver::Send(w.hwnd, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
                        return std::wstring(text) == L"Выделить";
                    }
                return false;
            },
            kTimeoutMs))
            << "no hint over the check box";
        ASSERT_TRUE(testdriver::MouseMove(pattern->Left() + 5, pattern->Top() + 5));
        ++historyOpens;
        ASSERT_TRUE(testdriver::Post(form, WM_CLOSE));
        ASSERT_TRUE(testdriver::WaitFor([&] { return !Visible(form); }, kTimeoutMs));
    }

    // The counters in the same state each time: no overlay, no result window, no menu.
    e2e::ProcessFigures Settle(const char* when) {
        if (Visible(viewer)) {
            testdriver::Post(viewer, WM_CLOSE);
            EXPECT_TRUE(testdriver::WaitFor([&] { return !Visible(viewer); }, kTimeoutMs));
        }
        e2e::ProcessFigures figures = e2e::SettledFigures(program->Handle(), program->Pid());
        std::printf("soak %-22s captures %4d uploads %3d: %s\n", when, captures, uploads,
                    e2e::Describe(figures).c_str());
        std::fflush(stdout);
        return figures;
    }

    std::wstring service;
    std::wstring dataFolder;
    HWND overlay = nullptr;
    HWND viewer = nullptr;
    bool instantShot = false;
    int captures = 0, uploads = 0, comments = 0;
    int activeShots = 0, activeUploads = 0, resultWindows = 0, historyOpens = 0;
    int refusedRequests = 0, redrawnRegions = 0, lostConfirmKeys = 0;
    ULONGLONG lastRegionCapture = 0;
    std::wstring lastLink;
    std::vector<std::wstring> links;
    std::deque<std::string> steps;
};

// How many of `total` fall to round `round` when they are spread evenly over the rounds.
int ShareOf(int total, int round) {
    return (round + 1) * total / kRounds - round * total / kRounds;
}

TEST_F(Soak, ThousandCapturesAndTwoHundredUploadsLeaveNoObjectsBehindAndEveryUploadInTheHistory) {
    StartWithPattern();
    ASSERT_NE(window, nullptr);
    // The hook is in place once its window answers; the ready balloon is up before the first drag.
    HWND handler = testdriver::FindTopLevelWindow(L"THookHandlerForm", L"KeyboardHookHandlerForm_Glimmet", kTimeoutMs,
                                                  program->Pid());
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(testdriver::Send(handler, WM_NULL).has_value());
    overlay = ProgramWindow(L"TScreenCroper");
    viewer = ProgramWindow(L"TViewerForm");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(viewer, nullptr);

    // The overlay's kinds per ten rounds: 7 captures, 2 uploads, 1 cancel; active-window shots make up the rest.
    const int overlayCaptures = kRounds / 10 * 7, overlayUploads = kRounds / 10 * 2;
    const ULONGLONG started = GetTickCount64();
    e2e::ProcessFigures start;
    double stepMs[4] = {};
    auto timed = [&](int which, ULONGLONG since) { stepMs[which] += static_cast<double>(GetTickCount64() - since); };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ULONGLONG t = GetTickCount64();
        OverlayStep(round);
        ASSERT_FALSE(HasFatalFailure());
        timed(0, t);
        t = GetTickCount64();
        for (int i = 0; i < ShareOf(kCaptures - overlayCaptures, round); ++i) {
            ActiveWindowCapture();
            ASSERT_FALSE(HasFatalFailure());
        }
        timed(1, t);
        t = GetTickCount64();
        for (int i = 0; i < ShareOf(kUploads - overlayUploads, round); ++i) {
            ActiveWindowUpload();
            ASSERT_FALSE(HasFatalFailure());
        }
        timed(2, t);
        t = GetTickCount64();
        if (round % 4 == 0) {
            OpenAndCloseTrayMenu();
            ASSERT_FALSE(HasFatalFailure());
        } else if (round % 4 == 2 && uploads > 0) {
            OpenScrollAndCloseHistory();
            ASSERT_FALSE(HasFatalFailure());
        }
        timed(3, t);
        ASSERT_TRUE(program->IsRunning()) << "the program ended (or the watchdog replaced it)";
        if (round + 1 == kWarmUpRounds)
            start = Settle("after the warm-up");
        else if ((round + 1) % 20 == 0)
            Settle(("after round " + std::to_string(round + 1)).c_str());
    }
    const e2e::ProcessFigures end = Settle("at the end");
    std::printf("soak: %d captures, %d uploads (%d comments) in %.0f s; region requests refused and sent again %d, "
                "regions drawn again %d, Enter keys lost %d\n",
                captures, uploads, comments, (GetTickCount64() - started) / 1000.0, refusedRequests, redrawnRegions,
                lostConfirmKeys);
    std::printf("soak: history window opened, scrolled and closed %d times\n", historyOpens);
    std::printf("soak: time in overlay steps %.0f s, active-window shots %.0f s, uploads %.0f s, tray menu and history "
                "%.0f s\n",
                stepMs[0] / 1000, stepMs[1] / 1000, stepMs[2] / 1000, stepMs[3] / 1000);
    std::printf("soak: figures from %ls (GDI), %ls (USER), %ls (handles), %ls (private bytes)\n", end.gdiSource.c_str(),
                end.userSource.c_str(), end.handleSource.c_str(), end.privateSource.c_str());
    std::printf("soak: growth GDI %+lld (bound %lld), USER %+lld (bound %lld), handles %+lld (bound %lld), private "
                "%+lld KiB (bound %lld KiB), working set %+lld KiB (not bounded)\n",
                Growth(end.gdiObjects, start.gdiObjects), kGdiBound, Growth(end.userObjects, start.userObjects),
                kUserBound, Growth(end.handles, start.handles), kHandleBound,
                Growth(end.privateBytes, start.privateBytes) / 1024, kPrivateBytesBound / 1024,
                Growth(end.workingSet, start.workingSet) / 1024);
    std::fflush(stdout);

    EXPECT_EQ(captures, kCaptures);
    EXPECT_EQ(uploads, kUploads);
    ASSERT_TRUE(start.complete && end.complete) << "a counter could not be read";
    EXPECT_LE(Growth(end.gdiObjects, start.gdiObjects), kGdiBound);
    EXPECT_LE(Growth(end.userObjects, start.userObjects), kUserBound);
    EXPECT_LE(Growth(end.handles, start.handles), kHandleBound);
    EXPECT_LE(Growth(end.privateBytes, start.privateBytes), kPrivateBytesBound);

    // Every upload is in the history once, with its preview, and the service holds each picture.
    const std::vector<HistoryRecord> records = HistoryRecords();
    EXPECT_EQ(records.size(), static_cast<size_t>(kUploads));
    std::set<std::wstring> ids, urls;
    for (const HistoryRecord& record : records) {
        ids.insert(record.imageId);
        urls.insert(record.url);
        EXPECT_NE(GetFileAttributesW(record.preview.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(record.preview);
        EXPECT_EQ(HttpStatus(L"GET", service + L"/file/" + record.imageId), 200u) << Narrow(record.imageId);
    }
    EXPECT_EQ(ids.size(), records.size()) << "each record its own picture";
    for (const std::wstring& link : links)
        EXPECT_EQ(urls.count(link), 1u) << Narrow(link);
    const std::wstring pictures = dataFolder + L"\\History\\";
    EXPECT_EQ(FilesIn(pictures + L"*.jpg").size(), static_cast<size_t>(kUploads));
    EXPECT_EQ(FilesIn(pictures + L"*.cmnt").size(), static_cast<size_t>(comments));

    // And after all that the program still ends cleanly when asked.
    ASSERT_TRUE(testdriver::Post(window, e2e::kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    window = nullptr;
}

// Pins opened and closed two hundred times, from the overlay's F and from the clipboard, zoomed and faded on the way,
// closed in each of their ways: each pin's window, DC and picture go with it.
TEST_F(Soak, TwoHundredPinsOpenedAndClosedLeaveTheObjectsWhereTheyWere) {
    constexpr int kPins = 200, kWarmUpPins = 20;
    constexpr WORD kPinFromClipboardCommand = 117;
    StartWithPattern();
    ASSERT_NE(window, nullptr);
    // A 120 x 90 picture of 24 bits on the clipboard.
    constexpr int w = 120, h = 90, rowBytes = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> dib(40 + static_cast<size_t>(rowBytes) * h, 0x5A);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    ASSERT_TRUE(testdriver::SetClipboardDib(dib));

    auto pins = [&] {
        std::vector<HWND> shown;
        for (const testdriver::WindowInfo& info : testdriver::ListTopLevelWindows(program->Pid()))
            if (info.className == L"GlimmetPin" && info.visible)
                shown.push_back(info.hwnd);
        return shown;
    };
    e2e::ProcessFigures start;
    int fromOverlay = 0;
    for (int round = 0; round < kPins; ++round) {
        SCOPED_TRACE(testing::Message() << "pin " << round);
        if (round % 5 == 0) {
            HWND overlay = OpenOverlay();
            ASSERT_NE(overlay, nullptr);
            const int left = pattern->Left() + 40 + round % 7, top = pattern->Top() + 30;
            ASSERT_TRUE(Drag(left, top, left + 150, top + 120));
            ASSERT_TRUE(WaitForConfirmPanel(overlay));
            ASSERT_TRUE(testdriver::KeyPress('F'));
            ++fromOverlay;
        } else {
            ASSERT_TRUE(testdriver::MouseMove(600 + round % 40, 200 + round % 30));
            ASSERT_TRUE(testdriver::Post(window, WM_COMMAND, kPinFromClipboardCommand));
        }
        std::vector<HWND> shown;
        ASSERT_TRUE(testdriver::WaitFor([&] { return (shown = pins()).size() == 1; }, kTimeoutMs));
        HWND pin = shown[0];
        RECT r{};
        GetWindowRect(pin, &r);
        const LPARAM centre = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (round % 3 == 0) // zoomed in, then out below 100 %: both ways of painting
            testdriver::Post(pin, WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), centre);
        if (round % 3 == 1)
            testdriver::Post(pin, WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), centre);
        if (round % 4 == 0)
            testdriver::Post(pin, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -3 * WHEEL_DELTA), centre);
        ASSERT_TRUE(testdriver::Send(pin, WM_NULL).has_value());
        switch (round % 3) {
        case 0:
            testdriver::Post(pin, WM_KEYDOWN, VK_ESCAPE);
            break;
        case 1:
            testdriver::Post(pin, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
            break;
        default:
            testdriver::Post(pin, WM_CLOSE);
            break;
        }
        ASSERT_TRUE(testdriver::WaitWindowGone(pin, kTimeoutMs));
        if (round + 1 == kWarmUpPins)
            start = e2e::SettledFigures(program->Handle(), program->Pid());
    }
    const e2e::ProcessFigures end = e2e::SettledFigures(program->Handle(), program->Pid());
    std::printf("soak: %d pins (%d from the overlay); growth GDI %+lld (bound %lld), USER %+lld (bound %lld), handles "
                "%+lld (bound %lld), private %+lld KiB (bound %lld KiB)\n",
                kPins, fromOverlay, Growth(end.gdiObjects, start.gdiObjects), kGdiBound,
                Growth(end.userObjects, start.userObjects), kUserBound, Growth(end.handles, start.handles),
                kHandleBound, Growth(end.privateBytes, start.privateBytes) / 1024, kPrivateBytesBound / 1024);
    std::fflush(stdout);
    ASSERT_TRUE(start.complete && end.complete) << "a counter could not be read";
    EXPECT_LE(Growth(end.gdiObjects, start.gdiObjects), kGdiBound);
    EXPECT_LE(Growth(end.userObjects, start.userObjects), kUserBound);
    EXPECT_LE(Growth(end.handles, start.handles), kHandleBound);
    EXPECT_LE(Growth(end.privateBytes, start.privateBytes), kPrivateBytesBound);
    ExitWhenIdle();
}
} // namespace
