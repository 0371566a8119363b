// Uploads of the shipped program to the reference image-hosting service over real HTTP: the result window and its
// buttons, the failure boxes, and what arrives at the service, read back through its /admin/ endpoints.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "TestDriver.h"

namespace {
using Json = nlohmann::json;

const std::wstring kViewerClass = L"TViewerForm";
const std::wstring kUploadErrorCaption = L"Glimmet: Ошибка загрузки изображения в сеть";
const std::wstring kUploadFailedText = L"Не удалось сохранить изображение Проверьте подключение к сети Интернет ";
constexpr int kCommentEditId = 101, kEditImageButtonId = 102, kCopyLinkButtonId = 103, kAddCommentButtonId = 104;

std::string Narrow(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The address the harness's service fixture wrote (tests/wine/service.sh), or empty text without one.
std::wstring ServiceAddress() {
    std::wstring path = L"Z:" + Widen(GLIMMET_SERVICE_URL_FILE);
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
HttpReply Http(const wchar_t* verb, const std::wstring& url, const std::string& body = {}) {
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
    if (WinHttpSendRequest(request, L"Content-Type: text/plain; charset=utf-8", static_cast<DWORD>(-1),
                           const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                           static_cast<DWORD>(body.size()), 0) &&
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
std::string Part(const Json& record, const std::string& name) {
    for (const Json& part : record.at("parts"))
        if (part.at("name") == name)
            return part.value("value", std::string());
    ADD_FAILURE() << "no part " << name << " in " << record.dump();
    return {};
}

std::optional<std::wstring> StoredString(const std::wstring& name) {
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, e2e::kKeyPath.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

int ClosedLoopbackPort() {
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
bool BalloonShowing() {
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows())
        if (w.className == L"tooltips_class32" && w.visible)
            return true;
    return false;
}

std::string HtmlEscaped(const std::string& text) {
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
            GTEST_SKIP() << "no reference service: the service.setup fixture found no glimmet-service";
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
        testdriver::Post(window, e2e::kHotKeyActionMessage, 0, 0);
        const COLORREF original = e2e::PatternAt(100, 100);
        auto dark = [](int v) { return (v * (255 - 89) + 127) / 255; };
        const COLORREF darkened = RGB(dark(GetRValue(original)), dark(GetGValue(original)), dark(GetBValue(original)));
        HWND overlay = nullptr;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == L"TScreenCroper" && w.visible)
                        overlay = w.hwnd;
                HDC screen = GetDC(nullptr);
                const COLORREF shown = GetPixel(screen, pattern->Left() + 100, pattern->Top() + 100);
                ReleaseDC(nullptr, screen);
                return overlay != nullptr && e2e::ChannelDistance(shown, darkened) <= 1;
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

    HWND Viewer(DWORD timeoutMs = e2e::kTimeoutMs) {
        HWND viewer = nullptr;
        testdriver::WaitFor(
            [&] {
                for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                    if (w.className == kViewerClass && w.visible)
                        viewer = w.hwnd;
                return viewer != nullptr;
            },
            timeoutMs);
        return viewer;
    }

    // Files directly in the program's data folder: the picture waiting for its upload, if any.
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
    bool WaitForNoTempFile() {
        return testdriver::WaitFor([&] { return TempFiles().empty(); }, e2e::kTimeoutMs);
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

TEST_F(Upload, AcceptedUploadShowsTheLinkAndTheCopyButtonPutsItOnTheClipboard) {
    CaptureSelection();
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(link, match, std::wregex(std::wregex::string_type(service) + L"/file/([a-z0-9]{14})")))
        << Narrow(link);
    const std::wstring imageId = match[1];

    std::vector<Json> uploads = Requests("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(Widen(Part(uploads[0], "UserID")), StoredString(L"UserID").value_or(L"?"));
    EXPECT_TRUE(std::regex_match(Part(uploads[0], "key"), std::regex("0|[1-9][0-9]{0,9}")));
    EXPECT_EQ(Part(uploads[0], "format"), "json");
    const Json& file = uploads[0].at("parts").at(3);
    EXPECT_EQ(file.at("name"), "img");
    EXPECT_EQ(file.at("content_type"), "image/jpeg");
    EXPECT_EQ(Widen(file.at("file_name")).rfind(e2e::kPrefix, 0), 0u);

    // The service holds the selection itself.
    HttpReply picture = Http(L"GET", service + L"/image/" + imageId + L".jpg");
    ASSERT_EQ(picture.status, 200u);
    const std::wstring copy = temp + L"\\..\\glimmet-e2e-uploaded.jpg";
    std::ofstream(copy.c_str(), std::ios::binary) << picture.body;
    std::optional<e2e::Picture> decoded = e2e::LoadPicture(copy);
    DeleteFileW(copy.c_str());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 200);
    EXPECT_EQ(decoded->height, 180);
    long total = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 200; ++x)
            total += e2e::ChannelDistance(decoded->At(x, y), e2e::PatternAt(50 + x, 40 + y));
    EXPECT_LE(total / (200 * 180), 24) << "JPEG blurs the pattern's hard edges, but this is the selection";
    EXPECT_TRUE(WaitForNoTempFile()) << "the uploaded file is deleted";

    // The start's ready balloon goes first, so that the copy's own balloon can be told from it.
    ASSERT_TRUE(testdriver::WaitFor([] { return !BalloonShowing(); }, 30000));
    ASSERT_TRUE(testdriver::SetClipboardText(L"before"));
    ASSERT_TRUE(ClickControl(GetDlgItem(viewer, kCopyLinkButtonId)));
    EXPECT_TRUE(testdriver::WaitFor([&] { return testdriver::ReadClipboardText() == link; }, e2e::kTimeoutMs));
    EXPECT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(viewer); }, e2e::kTimeoutMs));
    EXPECT_TRUE(testdriver::WaitFor(&BalloonShowing, 10000)) << "the link-copied balloon";
}

TEST_F(Upload, AcceptedUploadIsRecordedWithItsPreviewAndFilesOfNoRecordAreSweptAtStart) {
    const std::wstring pictures = temp + L"\\History";
    CreateDirectoryW(temp.c_str(), nullptr);
    CreateDirectoryW(pictures.c_str(), nullptr);
    const std::wstring orphan = pictures + L"\\orphan.txt";
    std::ofstream(orphan.c_str()) << "of no record";
    ASSERT_NE(GetFileAttributesW(orphan.c_str()), INVALID_FILE_ATTRIBUTES);

    CaptureSelection();
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(GetFileAttributesW(orphan.c_str()), INVALID_FILE_ATTRIBUTES) << "swept at start";
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    const std::wstring imageId = link.substr(link.rfind(L'/') + 1);
    const std::wstring key = Widen(Part(Requests("upload").at(0), "key"));

    const std::wstring historyPath = e2e::kKeyPath + L"\\History";
    HKEY history = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, historyPath.c_str(), 0, KEY_READ, &history), ERROR_SUCCESS);
    DWORD entries = 0;
    RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &entries, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    wchar_t name[64] = {};
    DWORD nameLength = 64;
    const LONG enumerated = RegEnumKeyExW(history, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(history);
    ASSERT_EQ(entries, 1u);
    ASSERT_EQ(enumerated, ERROR_SUCCESS);
    const std::wstring entryPath = historyPath + L"\\" + name;
    auto text = [&](const wchar_t* value) {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t);
        EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, entryPath.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size),
                  ERROR_SUCCESS)
            << Narrow(value);
        return std::wstring(buffer);
    };
    EXPECT_EQ(text(L"ImageID"), imageId);
    EXPECT_EQ(text(L"URL"), link);
    EXPECT_EQ(text(L"Key"), key);
    const std::wstring preview = pictures + L"\\" + imageId + L".jpg";
    EXPECT_EQ(text(L"PreviewPicturePath"), preview);

    // The upload time is now, local time, and names the entry key by its eight bytes.
    double uploadTime = 0;
    DWORD type = 0, size = sizeof uploadTime;
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, entryPath.c_str(), L"UploadTime", RRF_RT_ANY, &type, &uploadTime, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 8u);
    long long bits = 0;
    std::memcpy(&bits, &uploadTime, sizeof bits);
    EXPECT_EQ(std::wstring(name), std::to_wstring(bits));
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME file{};
    SystemTimeToFileTime(&now, &file);
    const double ticks = static_cast<double>((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
    EXPECT_NEAR(uploadTime, ticks / 864000000000.0 - 109205.0, 2.0 / 1440) << "within two minutes";

    // 200 x 180 pixels: height 100, width 200 div (180 div 100).
    std::optional<e2e::Picture> small = e2e::LoadPicture(preview);
    ASSERT_TRUE(small) << "the preview is a picture";
    EXPECT_EQ(small->width, 200);
    EXPECT_EQ(small->height, 100);
}

TEST_F(Upload, RefusingServiceGetsFivePassesWithFreshKeysAndTheUserSeesItsText) {
    const std::wstring refusal = L"Сервис отказал: \"тест\"";
    ASSERT_EQ(Admin(L"fail", "upload=refuse:" + Narrow(refusal)).status, 200u);
    CaptureSelection();
    HWND box = testdriver::FindMessageBox(kUploadErrorCaption, 30000, program->Pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), refusal);
    std::vector<Json> uploads = Requests("upload");
    EXPECT_EQ(uploads.size(), 5u);
    std::set<std::string> keys;
    for (const Json& upload : uploads)
        keys.insert(Part(upload, "key"));
    EXPECT_EQ(keys.size(), 5u);
    testdriver::PressButton(box, IDOK);
    EXPECT_TRUE(WaitForNoTempFile());
    EXPECT_EQ(Viewer(500), nullptr);
}

TEST_F(Upload, UnreachableServiceShowsTheDefaultText) {
    e2e::StoreString(L"ServiceUrl", L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    CaptureSelection();
    HWND box = testdriver::FindMessageBox(kUploadErrorCaption, 60000, program->Pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), kUploadFailedText);
    testdriver::PressButton(box, IDOK);
    EXPECT_TRUE(WaitForNoTempFile());
    EXPECT_TRUE(Requests("upload").empty());
}

TEST_F(Upload, WithInstantShotTheUploadShowsNoResultWindow) {
    e2e::StoreDword(L"InstantShot", 1);
    Start();
    testdriver::Post(window, e2e::kHotKeyActionMessage, 0, 0);
    ASSERT_TRUE(WaitForRequests("upload", 1));
    EXPECT_TRUE(WaitForNoTempFile());
    EXPECT_EQ(Viewer(1500), nullptr);
    EXPECT_EQ(Requests("upload").size(), 1u);
}

TEST_F(Upload, CommentWithLineBreaksAndQuotesArrivesAsJsonAndShowsOnThePicturePage) {
    CaptureSelection();
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    const std::wstring imageId = link.substr(link.rfind(L'/') + 1);
    const std::string key = Part(Requests("upload").at(0), "key");

    ASSERT_TRUE(ClickControl(GetDlgItem(viewer, kAddCommentButtonId)));
    HWND edit = GetDlgItem(viewer, kCommentEditId);
    ASSERT_TRUE(testdriver::WaitFor([&] { return IsWindowVisible(edit) != FALSE; }, e2e::kTimeoutMs));
    const std::wstring comment = L"Строка 1\r\n\"кавычки\" и \\обратная\\ косая\r\n<b>&</b>";
    testdriver::Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(comment.c_str()));
    ASSERT_TRUE(ClickControl(GetDlgItem(viewer, kAddCommentButtonId)));

    ASSERT_TRUE(WaitForRequests("comment", 1));
    const Json sent = Json::parse(Part(Requests("comment").at(0), "comment"), nullptr, false);
    ASSERT_TRUE(sent.is_object()) << "the comment part is valid JSON";
    EXPECT_EQ(sent.value("user_id", ""), Narrow(StoredString(L"UserID").value_or(L"?")));
    EXPECT_EQ(sent.value("picture_id", ""), Narrow(imageId));
    EXPECT_EQ(sent.value("key", ""), key);
    EXPECT_EQ(sent.value("comment", ""), Narrow(comment));
    EXPECT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(edit); }, e2e::kTimeoutMs)) << "published";

    // The watchdog's tick leaves the window alone; a hotkey action (here: cancel) closes it first.
    testdriver::Post(window, e2e::kHotKeyActionMessage, 666, 0);
    EXPECT_FALSE(testdriver::WaitFor([&] { return !IsWindowVisible(viewer); }, 1000));
    testdriver::Post(window, e2e::kHotKeyActionMessage, 2, 0);
    EXPECT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(viewer); }, e2e::kTimeoutMs));

    HttpReply page = Http(L"GET", service + L"/file/" + imageId);
    EXPECT_EQ(page.status, 200u);
    EXPECT_NE(page.body.find(HtmlEscaped(Narrow(comment))), std::string::npos);
}

TEST_F(Upload, EditorButtonAndLinkOpenTheServicesPagesInTheBrowser) {
    RecordBrowser();
    CaptureSelection();
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    HWND linkLabel = FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr);
    const std::wstring link = testdriver::CaptionOf(linkLabel);
    const std::wstring imageId = link.substr(link.rfind(L'/') + 1);

    ASSERT_TRUE(ClickControl(GetDlgItem(viewer, kEditImageButtonId)));
    ASSERT_TRUE(testdriver::WaitFor([&] { return Opened().size() == 1; }, e2e::kTimeoutMs));
    const std::wstring editor = Opened()[0];
    EXPECT_EQ(editor.rfind(service + L"/edit/" + imageId + L"?secret=", 0), 0u) << Narrow(editor);
    EXPECT_EQ(Http(L"GET", editor).status, 200u);
    std::vector<Json> edits = Requests("edit");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(Part(edits[0], "picture_id"), Narrow(imageId));
    EXPECT_EQ(Part(edits[0], "key"), Part(Requests("upload").at(0), "key"));
    EXPECT_TRUE(IsWindowVisible(viewer));

    ASSERT_TRUE(ClickControl(linkLabel));
    ASSERT_TRUE(testdriver::WaitFor([&] { return Opened().size() == 2; }, e2e::kTimeoutMs));
    EXPECT_EQ(Opened()[1], link);
    EXPECT_FALSE(IsWindowVisible(viewer));
}

TEST_F(Upload, WhileAnUploadWaitsCapturesAreRefusedAndAnExitEndsItAtOnceWithoutABox) {
    ASSERT_EQ(Admin(L"fail", "upload=stall").status, 200u);
    CaptureSelection();
    ASSERT_TRUE(WaitForRequests("upload", 1));
    // The program keeps handling messages while it waits, and refuses a second capture.
    testdriver::Post(window, e2e::kHotKeyActionMessage, 0, 0);
    EXPECT_FALSE(testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"TScreenCroper" && w.visible)
                    return true;
            return false;
        },
        1000));
    const size_t sent = Requests("upload").size();
    ASSERT_TRUE(testdriver::Post(window, e2e::kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(5000), std::optional<DWORD>(0));
    window = nullptr;
    EXPECT_EQ(testdriver::FindMessageBox(kUploadErrorCaption, 0), nullptr);
    EXPECT_TRUE(TempFiles().empty());
    testdriver::PumpMessages(500);
    EXPECT_EQ(Requests("upload").size(), sent) << "no attempt after the exit";
}
} // namespace
