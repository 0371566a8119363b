// What the upload tests share: plain HTTP from the test to the reference service (its /admin/ endpoints and pages),
// the request record read back, and the fixture that starts the program against the service and uploads a selection.
#pragma once

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "TestDriver.h"

namespace e2e {
using Json = nlohmann::json;

inline const std::wstring kViewerClass = L"TViewerForm";
inline const std::wstring kUploadErrorCaption = L"Glimmet: Ошибка загрузки изображения в сеть";
inline const std::wstring kUploadFailedText =
    L"Не удалось сохранить изображение Проверьте подключение к сети Интернет ";
constexpr int kCommentEditId = 101, kEditImageButtonId = 102, kCopyLinkButtonId = 103, kAddCommentButtonId = 104;

inline std::string Narrow(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

inline std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The address the harness's service fixture wrote (tests/wine/service.sh), or empty text without one. The environment
// variable GLIMMET_SERVICE_URL_FILE names another fixture's file (the service on PostgreSQL).
inline std::wstring ServiceAddress() {
    const char* chosen = std::getenv("GLIMMET_SERVICE_URL_FILE");
    std::wstring path = L"Z:" + Widen(chosen && *chosen ? chosen : GLIMMET_SERVICE_URL_FILE);
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    std::ifstream file(path.c_str());
    std::string url;
    std::getline(file, url);
    return Widen(url);
}

struct HttpReply {
    DWORD status = 0;
    std::string body;
};

// One plain request from the test itself, without the program's transport.
inline HttpReply Http(const wchar_t* verb, const std::wstring& url, const std::string& body = {},
                      const std::wstring& contentType = L"text/plain; charset=utf-8") {
    HttpReply reply;
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts))
        return reply;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    HINTERNET session = WinHttpOpen(L"glimmet-e2e", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET connection = WinHttpConnect(session, host.c_str(), parts.nPort, 0);
    HINTERNET request = WinHttpOpenRequest(connection, verb, path.c_str(), nullptr, nullptr, nullptr, 0);
    const std::wstring header = L"Content-Type: " + contentType;
    if (WinHttpSendRequest(request, header.c_str(), static_cast<DWORD>(-1), const_cast<char*>(body.data()),
                           static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) &&
        WinHttpReceiveResponse(request, nullptr)) {
        DWORD size = sizeof reply.status;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &reply.status,
                            &size, nullptr);
        char buffer[65536];
        DWORD read = 0;
        while (WinHttpReadData(request, buffer, sizeof buffer, &read) && read > 0)
            reply.body.append(buffer, read);
    }
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    return reply;
}

// What a part of a recorded service request held.
inline std::string Part(const Json& record, const std::string& name) {
    for (const Json& part : record.at("parts"))
        if (part.at("name") == name)
            return part.value("value", std::string());
    ADD_FAILURE() << "no part " << name << " in " << record.dump();
    return {};
}

inline std::optional<std::wstring> StoredString(const std::wstring& name) {
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, e2e::kKeyPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

inline int ClosedLoopbackPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
}

// A notification-area balloon is a tooltip window of the desktop's explorer.
inline std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

class Upload : public e2e::Capture {
protected:
    void SetUp() override {
        e2e::Capture::SetUp();
        if (HasFatalFailure())
            return;
        service = ServiceAddress();
        if (service.empty())
            FAIL() << "no reference service: the service.setup fixture found no glimmet-service";
        ASSERT_EQ(Admin(L"reset").status, 200u);
        e2e::StoreString(L"ServiceUrl", service);
        e2e::StoreDword(L"FileSaveLocation", 0);
        e2e::StoreDword(L"FileSaveExtension", 0);
        e2e::StoreDword(L"JPEGQuality", 100);
        temp = e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet";
    }
    void TearDown() override {
        e2e::Capture::TearDown();
        if (!browserCommand.empty())
            RestoreBrowser();
        if (!service.empty())
            Admin(L"reset");
    }

    HttpReply Admin(const std::wstring& action, const std::string& body = {}) {
        return Http(L"POST", service + L"/admin/" + action, body);
    }
    // The recorded requests to one endpoint ("upload", "comment", "edit"...), oldest first.
    std::vector<Json> Requests(const std::string& endpoint) {
        std::vector<Json> found;
        HttpReply reply = Http(L"GET", service + L"/admin/requests");
        for (const Json& record : Json::parse(reply.body, nullptr, false).value("requests", Json::array()))
            if (record.at("endpoint") == endpoint)
                found.push_back(record);
        return found;
    }
    bool WaitForRequests(const std::string& endpoint, size_t count, DWORD timeoutMs = e2e::kTimeoutMs) {
        return testdriver::WaitFor([&] { return Requests(endpoint).size() >= count; }, timeoutMs);
    }

    // Starts the program and waits for its ready balloon, which comes up about 2 s later: shown in the middle of
    // a drag, it could take the press away from the overlay.
    void Start() {
        StartWithPattern();
        ASSERT_NE(window, nullptr);
        testdriver::WaitFor(&BalloonShowing, 5000);
    }

    // Asks for a region capture and waits for the darkened overlay, looked for below the balloon, which covers the
    // top of the pattern.
    HWND OpenOverlayBelowTheBalloon() {
        const COLORREF original = e2e::PatternAt(100, 100);
        auto dark = [](int v) { return (v * (255 - 89) + 127) / 255; };
        const COLORREF darkened = RGB(dark(GetRValue(original)), dark(GetGValue(original)), dark(GetBValue(original)));
        HWND overlay = nullptr;
        auto shownOverlay = [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"TScreenCroper" && w.visible)
                    overlay = w.hwnd;
            return overlay != nullptr;
        };
        // The program takes one region request per watchdog second; one that came too soon after the last capture
        // is dropped, so it is asked again, but only while no overlay shows: a request to a showing one ends it.
        for (int attempt = 0; attempt < 8 && !overlay; ++attempt) {
            testdriver::Post(window, e2e::kHotKeyActionMessage, 0, 0);
            testdriver::WaitFor(shownOverlay, 1500);
        }
        if (!overlay)
            return nullptr;
        testdriver::WaitFor(
            [&] {
                HDC screen = GetDC(nullptr);
                const COLORREF shown = GetPixel(screen, pattern->Left() + 100, pattern->Top() + 100);
                ReleaseDC(nullptr, screen);
                return e2e::ChannelDistance(shown, darkened) <= 1;
            },
            e2e::kTimeoutMs);
        return overlay;
    }

    // A selection drawn on the pattern and confirmed: 200 x 180 pixels of it.
    void CaptureSelection() {
        if (!window)
            Start();
        ASSERT_NE(window, nullptr);
        HWND overlay = OpenOverlayBelowTheBalloon();
        ASSERT_NE(overlay, nullptr);
        // 50,40 into the pattern, wherever the fixture put it.
        ASSERT_TRUE(Drag(pattern->Left() + 50, pattern->Top() + 40, pattern->Left() + 250, pattern->Top() + 220));
        ASSERT_TRUE(WaitForConfirmPanel(overlay));
        ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    }

    // A visible top-level window of the program of this class, once there is one; null after the deadline.
    HWND ShownWindow(const std::wstring& className, DWORD timeoutMs = e2e::kTimeoutMs) {
        HWND found = nullptr;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == className && w.visible)
                        found = w.hwnd;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }
    HWND Viewer(DWORD timeoutMs = e2e::kTimeoutMs) { return ShownWindow(kViewerClass, timeoutMs); }

    // The upload's flow has ended without a result window or an error box. A capture asked for from the tray menu
    // (which leaves a shown result window alone, as a hotkey would not) opens its overlay only outside the upload's
    // attempts, and an accepted reply is handled and shown without a pause: once the overlay shows, a result window
    // or a box would be there too. The overlay is closed again.
    void ExpectTheFlowEndedWithoutAResultWindow() {
        constexpr WORD kTakeScreenShotCommand = 100;
        HWND overlay = nullptr;
        for (int attempt = 0; attempt < 8 && !overlay; ++attempt) {
            testdriver::Post(window, WM_COMMAND, kTakeScreenShotCommand);
            overlay = ShownWindow(L"TScreenCroper", 1500);
        }
        ASSERT_NE(overlay, nullptr) << "no capture came after the upload";
        EXPECT_EQ(Viewer(0), nullptr);
        EXPECT_EQ(testdriver::FindMessageBox(kUploadErrorCaption, 0, program->Pid()), nullptr);
        testdriver::Post(window, e2e::kHotKeyActionMessage, 2, 0);
        ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, e2e::kTimeoutMs));
    }

    // Files directly in the program's data folder, where no picture waits any more: the outbox holds it from before its
    // first pass.
    std::vector<std::wstring> TempFiles() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        HANDLE found = FindFirstFileW((temp + L"\\*").c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(entry.cFileName);
        } while (FindNextFileW(found, &entry));
        FindClose(found);
        return names;
    }
    // The pictures waiting in the outbox, by name.
    std::vector<std::wstring> OutboxFiles() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry{};
        HANDLE found = FindFirstFileW((temp + L"\\Outbox\\*").c_str(), &entry);
        if (found == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(entry.cFileName);
        } while (FindNextFileW(found, &entry));
        FindClose(found);
        return names;
    }
    // Records below the history key; none when the key is missing.
    static DWORD HistoryRecordCount() {
        HKEY history = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (e2e::kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history) !=
            ERROR_SUCCESS)
            return 0;
        DWORD entries = 0;
        RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &entries, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(history);
        return entries;
    }
    bool WaitForNoTempFile() {
        return testdriver::WaitFor([&] { return TempFiles().empty(); }, e2e::kTimeoutMs);
    }
    // An accepted upload's picture is gone: nothing in the data folder, nothing in the outbox.
    bool WaitForNoWaitingPicture() {
        return testdriver::WaitFor([&] { return TempFiles().empty() && OutboxFiles().empty(); }, e2e::kTimeoutMs);
    }

    // A button's click reaches its window as the command the button sends, and the link label's as the release of
    // the mouse button: no pointer and no mouse capture between the test and the window, which a balloon coming or
    // going can take away.
    static bool ClickControl(HWND control) {
        if (testdriver::ClassNameOf(control) == L"Button")
            return testdriver::Post(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                                    reinterpret_cast<LPARAM>(control));
        return testdriver::Post(control, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    }

    // The shell's "open" of http addresses goes to gdriver's `record`, which writes each address to a file.
    void RecordBrowser() {
        browserLog = e2e::SpecialFolder(CSIDL_APPDATA) + L"\\glimmet-e2e-opened.txt";
        DeleteFileW(browserLog.c_str());
        wchar_t old[1024] = {};
        DWORD size = sizeof old - sizeof(wchar_t);
        browserCommand =
            RegGetValueW(HKEY_LOCAL_MACHINE, kHttpOpenKey, nullptr, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS
                ? std::wstring(old)
                : std::wstring(L"-");
        const std::wstring command =
            L"\"" + testdriver::BesideThisExe(L"gdriver.exe") + L"\" record \"" + browserLog + L"\" \"%1\"";
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHttpOpenKey, nullptr, REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    void RestoreBrowser() {
        if (browserCommand == L"-")
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHttpOpenKey, nullptr);
        else
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHttpOpenKey, nullptr, REG_SZ, browserCommand.c_str(),
                            static_cast<DWORD>((browserCommand.size() + 1) * sizeof(wchar_t)));
        DeleteFileW(browserLog.c_str());
    }
    std::vector<std::wstring> Opened() const {
        std::vector<std::wstring> lines;
        std::ifstream file(browserLog.c_str());
        for (std::string line; std::getline(file, line);)
            lines.push_back(Widen(line));
        return lines;
    }

    static constexpr const wchar_t* kHttpOpenKey = L"Software\\Classes\\http\\shell\\open\\command";
    std::wstring service;
    std::wstring temp;
    std::wstring browserLog;
    std::wstring browserCommand;
};
} // namespace e2e
