// Uploads of the shipped program to the reference image-hosting service over real HTTP: the result window and its
// buttons, the failure boxes, and what arrives at the service, read back through its /admin/ endpoints.
// Test fixtures: glimmet_service (the harness starts it before these tests run)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SampleJpeg.h"
#include "UploadFixture.h"

namespace {
using namespace e2e;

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
    EXPECT_TRUE(WaitForNoWaitingPicture()) << "the uploaded file is deleted";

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
    ExpectTheFlowEndedWithoutAResultWindow();
}

// A picture the service would not take waits in the outbox under its own name, and goes, without any window or box,
// at the next start once the service takes pictures again; it then enters the history like any upload.
TEST_F(Upload, RefusedPictureWaitsInTheOutboxAndGoesQuietlyAtTheNextStart) {
    ASSERT_EQ(Admin(L"fail", "upload=refuse:" + Narrow(L"Нет места")).status, 200u);
    CaptureSelection();
    HWND box = testdriver::FindMessageBox(kUploadErrorCaption, 30000, program->Pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"Нет места") << "the failure box as before";
    const std::vector<Json> refused = Requests("upload");
    ASSERT_EQ(refused.size(), 5u);
    const std::wstring sentName = Widen(refused[0].at("parts").at(3).at("file_name"));
    EXPECT_EQ(OutboxFiles(), std::vector<std::wstring>{sentName});
    // The start's ready balloon goes first, so that the outbox's own balloon can be told from it.
    ASSERT_TRUE(testdriver::WaitFor([] { return !BalloonShowing(); }, 30000));
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(testdriver::WaitFor(&BalloonShowing, 10000)) << "the picture-kept balloon";
    EXPECT_TRUE(WaitForNoTempFile());
    EXPECT_EQ(HistoryRecordCount(), 0u);

    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    window = nullptr;
    ASSERT_EQ(Admin(L"reset").status, 200u);
    Start();
    ASSERT_TRUE(WaitForRequests("upload", 1));
    EXPECT_TRUE(testdriver::WaitFor([&] { return OutboxFiles().empty(); }, kTimeoutMs));
    EXPECT_TRUE(testdriver::WaitFor([&] { return HistoryRecordCount() == 1u; }, kTimeoutMs));
    const std::vector<Json> sent = Requests("upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Widen(sent[0].at("parts").at(3).at("file_name")), sentName);
    ExpectTheFlowEndedWithoutAResultWindow(); // quietly
}

// Two pictures in the outbox, an hour apart, the newer one first by name.
void PutTwoPicturesInTheOutbox(const std::wstring& outbox) {
    const wchar_t* names[] = {L"older.jpg", L"newer.jpg"};
    for (int i = 0; i < 2; ++i) {
        const std::wstring path = outbox + L"\\" + names[i];
        std::ofstream(path.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(e2e::kSampleJpeg), sizeof e2e::kSampleJpeg);
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SYSTEMTIME now{};
        GetSystemTime(&now);
        FILETIME written{};
        SystemTimeToFileTime(&now, &written);
        ULARGE_INTEGER time{{written.dwLowDateTime, written.dwHighDateTime}};
        time.QuadPart -= (2 - i) * 36000000000ull;
        written = FILETIME{time.LowPart, time.HighPart};
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
}

// After an accepted upload the outbox follows at once, oldest first, also when the start's round got no reply and
// waits out its back-off.
TEST_F(Upload, AcceptedUploadSendsTheOutboxOldestFirstEvenWhileItWaitsAfterNoReply) {
    const std::wstring outbox = temp + L"\\Outbox";
    CreateDirectoryW(temp.c_str(), nullptr);
    CreateDirectoryW(outbox.c_str(), nullptr);
    PutTwoPicturesInTheOutbox(outbox);
    // At the start the oldest gets no reply in its three attempts: the round ends, and the newer is not offered.
    ASSERT_EQ(Admin(L"fail", "upload*3=drop").status, 200u);
    Start();
    ASSERT_TRUE(WaitForRequests("upload", 3));
    std::vector<Json> atStart = Requests("upload");
    ASSERT_EQ(atStart.size(), 3u);
    for (const Json& request : atStart)
        EXPECT_EQ(request.at("parts").at(3).at("file_name"), "older.jpg");
    EXPECT_EQ(OutboxFiles().size(), 2u) << "both wait";

    ASSERT_EQ(Admin(L"requests/clear").status, 200u);
    CaptureSelection();
    ASSERT_NE(Viewer(), nullptr);
    ASSERT_TRUE(WaitForRequests("upload", 3));
    EXPECT_TRUE(testdriver::WaitFor([&] { return OutboxFiles().empty(); }, kTimeoutMs));
    const std::vector<Json> after = Requests("upload");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].at("parts").at(3).at("file_name"), "older.jpg");
    EXPECT_EQ(after[2].at("parts").at(3).at("file_name"), "newer.jpg");
    EXPECT_TRUE(testdriver::WaitFor([&] { return HistoryRecordCount() == 3u; }, kTimeoutMs));
}

// Only the outbox's own pictures go: a desktop.ini, notes and a hidden picture lying there stay as they are, and a
// picture the service refuses moves to Outbox\Refused without holding up the next.
TEST_F(Upload, OutboxSendsOnlyItsOwnPicturesAndSetsARefusedOneAside) {
    const std::wstring outbox = temp + L"\\Outbox";
    CreateDirectoryW(temp.c_str(), nullptr);
    CreateDirectoryW(outbox.c_str(), nullptr);
    PutTwoPicturesInTheOutbox(outbox);
    const std::vector<std::wstring> foreign = {L"desktop.ini", L"notes.txt", L"hidden.jpg"};
    for (const std::wstring& name : foreign)
        std::ofstream((outbox + L"\\" + name).c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(e2e::kSampleJpeg), sizeof e2e::kSampleJpeg);
    SetFileAttributesW((outbox + L"\\desktop.ini").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW((outbox + L"\\hidden.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);

    ASSERT_EQ(Admin(L"fail", "upload*1=refuse:T").status, 200u);
    Start();
    ASSERT_TRUE(WaitForRequests("upload", 2));
    EXPECT_TRUE(testdriver::WaitFor([&] { return HistoryRecordCount() == 1u; }, kTimeoutMs));
    const std::vector<Json> sent = Requests("upload");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("parts").at(3).at("file_name"), "older.jpg");
    EXPECT_EQ(sent[1].at("parts").at(3).at("file_name"), "newer.jpg");
    std::vector<std::wstring> left = OutboxFiles();
    std::sort(left.begin(), left.end());
    std::vector<std::wstring> untouched = foreign;
    std::sort(untouched.begin(), untouched.end());
    EXPECT_EQ(left, untouched) << "the refused picture moved, the accepted one went, nothing else was touched";
    EXPECT_NE(GetFileAttributesW((outbox + L"\\Refused\\older.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
    ExpectTheFlowEndedWithoutAResultWindow(); // quietly
}

// The outbox is sent in the background: while the service holds a resend without answering, a capture opens at once
// and the program ends at once.
TEST_F(Upload, AResendTheServiceHoldsUpHoldsUpNeitherACaptureNorTheExit) {
    const std::wstring outbox = temp + L"\\Outbox";
    CreateDirectoryW(temp.c_str(), nullptr);
    CreateDirectoryW(outbox.c_str(), nullptr);
    PutTwoPicturesInTheOutbox(outbox);
    ASSERT_EQ(Admin(L"fail", "upload=stall:20").status, 200u);
    Start();
    ASSERT_TRUE(WaitForRequests("upload", 1));
    HWND overlay = OpenOverlayBelowTheBalloon();
    ASSERT_NE(overlay, nullptr) << "the capture waited for the resend";
    testdriver::Post(window, e2e::kHotKeyActionMessage, 2, 0);
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    EXPECT_EQ(Requests("upload").size(), 1u) << "one resend at a time";
    const ULONGLONG asked = GetTickCount64();
    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    EXPECT_LT(GetTickCount64() - asked, 10000u) << "the exit waited for the stalled resend";
    window = nullptr;
    EXPECT_EQ(OutboxFiles().size(), 2u);
}

// A picture whose passes are under way when the program is killed, or when the session ends, waits in the outbox,
// and the next start uploads and records it. The end of the session lets the session end and ends the program.
TEST_F(Upload, PictureWhosePassesWereCutShortIsUploadedAndRecordedAtTheNextStart) {
    DWORD records = 0;
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "killed");
        ASSERT_EQ(Admin(L"reset").status, 200u);
        ASSERT_EQ(Admin(L"fail", "upload=stall:20").status, 200u);
        CaptureSelection();
        ASSERT_TRUE(WaitForRequests("upload", 1));
        EXPECT_EQ(OutboxFiles().size(), 1u) << "in the outbox before its first pass";
        if (sessionEnds) {
            DWORD_PTR answer = 0;
            ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                          kTimeoutMs, &answer),
                      0);
            EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "no veto";
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &answer);
            EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0)) << "the program ends, cleanly";
        } else {
            ASSERT_TRUE(program->Terminate());
        }
        window = nullptr;
        ASSERT_EQ(OutboxFiles().size(), 1u);
        ASSERT_EQ(Admin(L"reset").status, 200u);
        Start();
        ASSERT_TRUE(WaitForRequests("upload", 1));
        EXPECT_TRUE(testdriver::WaitFor([&] { return OutboxFiles().empty(); }, kTimeoutMs));
        ++records;
        EXPECT_TRUE(testdriver::WaitFor([&] { return HistoryRecordCount() == records; }, kTimeoutMs));
        ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
    }
}

// A server whose ids hold a dot: accepted at the first pass, stored as it came, its preview named through the
// encoding (never after the id itself), and kept by the next start's sweep.
TEST_F(Upload, DottedIdIsAcceptedAtOnceAndNamesItsPreviewThroughTheEncoding) {
    ASSERT_EQ(Admin(L"fail", "upload=dotted").status, 200u);
    CaptureSelection();
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(link, match, std::wregex(L".*/file/([a-z0-9]{14})\\.jpg"))) << Narrow(link);
    const std::wstring imageId = std::wstring(match[1]) + L".jpg";
    EXPECT_EQ(Requests("upload").size(), 1u);
    EXPECT_TRUE(WaitForNoWaitingPicture());

    ASSERT_EQ(HistoryRecordCount(), 1u);
    const std::wstring historyPath = e2e::kKeyPath + L"\\History";
    HKEY history = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, historyPath.c_str(), 0, KEY_READ, &history), ERROR_SUCCESS);
    wchar_t name[64] = {};
    DWORD nameLength = 64;
    RegEnumKeyExW(history, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(history);
    auto text = [&](const wchar_t* value) {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t);
        RegGetValueW(HKEY_LOCAL_MACHINE, (historyPath + L"\\" + name).c_str(), value, RRF_RT_REG_SZ, nullptr, buffer,
                     &size);
        return std::wstring(buffer);
    };
    EXPECT_EQ(text(L"ImageID"), imageId);
    const std::wstring preview = temp + L"\\History\\~" + std::wstring(match[1]) + L"~2ejpg.jpg";
    EXPECT_EQ(text(L"PreviewPicturePath"), preview);
    EXPECT_TRUE(testdriver::WaitFor([&] { return GetFileAttributesW(preview.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                    kTimeoutMs));
    EXPECT_EQ(GetFileAttributesW((temp + L"\\History\\" + imageId + L".jpg").c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(testdriver::Post(window, kExitRequestMessage));
    EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
    window = nullptr;
    Start();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GetFileAttributesW(preview.c_str()), INVALID_FILE_ATTRIBUTES) << "the sweep keeps the record's preview";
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
    // The picture goes last: the upload's flow has ended.
    EXPECT_TRUE(WaitForNoWaitingPicture());
    // Instant shot off again from the tray menu, so that the tray's capture shows an overlay.
    constexpr WORD kInstantShotCommand = 108;
    testdriver::Post(window, WM_COMMAND, kInstantShotCommand);
    ASSERT_TRUE(testdriver::WaitFor([] { return e2e::StoredDword(L"InstantShot") == std::optional<DWORD>(0); },
                                    e2e::kTimeoutMs));
    ExpectTheFlowEndedWithoutAResultWindow();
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

    // The watchdog's tick leaves the window alone; a hotkey action (here: cancel) closes it first. A tray command
    // posted after the tick, whose stored mark shows that it was handled, proves the tick was handled before it.
    testdriver::Post(window, e2e::kHotKeyActionMessage, 666, 0);
    constexpr WORD kCameraSoundCommand = 104;
    ASSERT_EQ(e2e::StoredDword(L"CameraSound"), std::optional<DWORD>(0));
    testdriver::Post(window, WM_COMMAND, kCameraSoundCommand);
    ASSERT_TRUE(testdriver::WaitFor([] { return e2e::StoredDword(L"CameraSound") == std::optional<DWORD>(1); },
                                    e2e::kTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(viewer));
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
    // The program keeps handling messages while it waits, and refuses a second capture with a balloon, which comes
    // where the overlay would have (once the start's balloon has gone).
    ASSERT_TRUE(testdriver::WaitFor([] { return !BalloonShowing(); }, 30000));
    testdriver::Post(window, e2e::kHotKeyActionMessage, 0, 0);
    ASSERT_TRUE(testdriver::WaitFor(&BalloonShowing, 10000)) << "the upload-in-progress balloon";
    EXPECT_EQ(ShownWindow(L"TScreenCroper", 0), nullptr);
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

namespace {
using namespace e2e;

// A pin's "Загрузить в интернет" sends its picture as a capture's goes: the result window with the link, the history
// record, the file gone from the program's folder; the pin stays.
TEST_F(Upload, APinsUploadFromItsMenuGoesTheWayOfACaptureToTheInternet) {
    Start();
    // Below the pin, which the pattern would otherwise cover once the system activates it.
    SetWindowPos(pattern->hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND overlay = OpenOverlayBelowTheBalloon();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(pattern->Left() + 50, pattern->Top() + 40, pattern->Left() + 250, pattern->Top() + 220));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress('F'));
    HWND pin = ShownWindow(L"GlimmetPin");
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(Requests("upload").empty()) << "a pin stores and sends nothing by itself";
    // Its menu from the bottom: "Закрыть все", "Закрыть", "Исходный размер", "Загрузить в интернет".
    ASSERT_TRUE(testdriver::Click(pattern->Left() + 150, pattern->Top() + 130, testdriver::MouseButton::Right));
    ASSERT_NE(testdriver::FindTopLevelWindow(L"#32768", L"", kTimeoutMs), nullptr);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(testdriver::KeyPress(VK_UP));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));

    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(link, match, std::wregex(std::wregex::string_type(service) + L"/file/([a-z0-9]{14})")))
        << Narrow(link);
    const std::vector<Json> uploads = Requests("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].at("parts").at(3).at("content_type"), "image/jpeg");
    HttpReply picture = Http(L"GET", service + L"/image/" + std::wstring(match[1]) + L".jpg");
    ASSERT_EQ(picture.status, 200u);
    const std::wstring copy = temp + L"\\..\\glimmet-e2e-pin-uploaded.jpg";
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
    EXPECT_LE(total / (200 * 180), 24) << "the pinned selection, as JPEG";
    EXPECT_TRUE(testdriver::WaitFor([&] { return HistoryRecordCount() == 1u; }, kTimeoutMs));
    EXPECT_TRUE(WaitForNoTempFile());
    EXPECT_TRUE(IsWindowVisible(pin));
}
} // namespace
