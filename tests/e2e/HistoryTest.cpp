// The upload history as a user meets it, against the reference service: the tray click checks the records with the
// service and lists the rest newest first; the entries' check boxes, the batch delete, the comment dialog, the wheel,
// and entries that go while their request waits. Records are uploaded by the test itself as the program's user and
// stored in the registry as the program stores them, so that a test needs no capture per record.
// Test fixtures: glimmet_service (the harness starts it before these tests run)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CaptureFixture.h"
#include "SampleJpeg.h"
#include "TestDriver.h"
#include "UploadFixture.h"

namespace {
using namespace e2e;

constexpr UINT kTrayIconMessage = WM_APP + 1;
constexpr UINT kPartCentreMessage = WM_APP + 40;
constexpr UINT kScrollPositionMessage = WM_APP + 41;
constexpr int kSelectAllId = 201, kSelectedCountId = 202, kDeleteSelectedId = 203, kTextDialogEditId = 1001;
// The parts of an entry, numbered as the program numbers them.
enum EntryPart { kCheckBox = 1, kPreview, kLink, kCopyLink, kCommentButton, kDelete, kEdit };

const std::wstring kUserId = L"0123456789ABCDEF";
const std::wstring kFormClass = L"THistoryForm";
const std::wstring kNoHistoryCaption = L"История изображений Glimmet";
const std::wstring kNoHistoryText = L"Нет истории загруженных файлов!";
const std::wstring kCheckFailedText = L"Не удалось проверить наличие файлов из истории на сервере";
const std::wstring kSyncErrorCaption = L"Glimmet: Ошибка при синхронизации истории с сервером";
const std::wstring kDeleteNotConfirmedText = L"Сервер не смог подтвердить удаление файла! Попробуйте позже";
const std::wstring kCommentErrorCaption = L"Glimmet: Ошибка при загрузке комментария";
const std::wstring kRegistryErrorCaption = L"Glimmet: Ошибка обращения к реестру";
const std::wstring kCommentCaptionPrefix = L"Новый комментарий к скриншоту \"";

// Monday, 2 March 2026, at noon.
constexpr double kMonday = 46083.5;

struct Record {
    std::wstring imageId, link, key;
    double uploadTime = 0;
};

std::wstring KeyNameOf(double uploadTime) {
    unsigned long long bits = 0;
    std::memcpy(&bits, &uploadTime, sizeof bits);
    return std::to_wstring(bits);
}

class HistoryWindow : public e2e::Upload {
protected:
    void SetUp() override {
        e2e::Upload::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        StoreString(L"UserID", kUserId);
        pictures = SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet\\History";
        CreateDirectoryW((SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet").c_str(), nullptr);
        CreateDirectoryW(pictures.c_str(), nullptr);
    }

    // Uploads the sample picture as the program's user with this key, as the program's own upload would.
    Record Upload(int key) {
        const std::string boundary = "----glimmet-e2e-boundary";
        auto field = [&](const std::string& name, const std::string& value) {
            return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                   "\r\n";
        };
        std::string body = field("UserID", Narrow(kUserId)) + field("key", std::to_string(key)) +
                           field("format", "json") + "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"img\"; filename=\"picture.jpg\"\r\n"
                           "Content-Type: image/jpeg\r\n\r\n" +
                           std::string(reinterpret_cast<const char*>(kSampleJpeg), sizeof kSampleJpeg) + "\r\n--" +
                           boundary + "--\r\n";
        const HttpReply reply =
            Http(L"POST", service + L"/upload/", body, L"multipart/form-data; boundary=" + Widen(boundary));
        const Json json = Json::parse(reply.body, nullptr, false);
        Record record;
        record.key = std::to_wstring(key);
        if (json.is_object() && json.contains("success")) {
            record.imageId = Widen(json["success"].value("image_id", ""));
            record.link = Widen(json["success"].value("text", ""));
        }
        EXPECT_FALSE(record.imageId.empty()) << reply.body;
        return record;
    }

    // Stores the record and its preview as the program does.
    void Store(const Record& record) {
        const std::wstring path = kKeyPath + L"\\History\\" + KeyNameOf(record.uploadTime);
        const std::wstring preview = pictures + L"\\" + record.imageId + L".jpg";
        auto text = [&](const wchar_t* name, const std::wstring& value) {
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        };
        text(L"ImageID", record.imageId);
        text(L"URL", record.link);
        text(L"Key", record.key);
        text(L"PreviewPicturePath", preview);
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"UploadTime", REG_BINARY, &record.uploadTime,
                        sizeof record.uploadTime);
        HANDLE file = CreateFileW(preview.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, kSampleJpeg, sizeof kSampleJpeg, &written, nullptr);
        CloseHandle(file);
    }

    // `count` uploads a day apart from Monday on, stored in a shuffled order; returned oldest first.
    std::vector<Record> Seed(int count) {
        std::vector<Record> records;
        for (int i = 0; i < count; ++i) {
            Record record = Upload(1000 + i);
            record.uploadTime = kMonday + i;
            records.push_back(record);
        }
        std::vector<Record> shuffled = records;
        std::rotate(shuffled.begin(), shuffled.begin() + count / 2, shuffled.end());
        for (const Record& record : shuffled)
            Store(record);
        return records;
    }

    size_t StoredRecords() const {
        HKEY history = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history))
            return 0;
        DWORD subkeys = 0;
        RegQueryInfoKeyW(history, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(history);
        return subkeys;
    }
    bool FileThere(const std::wstring& name) const {
        return GetFileAttributesW((pictures + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    HWND ShowingForm() const {
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            if (w.className == kFormClass && w.visible)
                return w.hwnd;
        return nullptr;
    }
    // The tray icon's click, as the notification area reports it.
    void ClickTrayIcon() { testdriver::Post(window, kTrayIconMessage, 0, WM_LBUTTONUP); }
    HWND OpenHistory() {
        ClickTrayIcon();
        HWND form = nullptr;
        testdriver::WaitFor([&] { return (form = ShowingForm()) != nullptr; }, kTimeoutMs);
        return form;
    }
    static HWND ScrollBox(HWND form) { return FindWindowExW(form, nullptr, L"THistoryScrollBox", nullptr); }
    static std::wstring CountText(HWND form) { return testdriver::CaptionOf(GetDlgItem(form, kSelectedCountId)); }
    static bool WaitForCount(HWND form, const std::wstring& text) {
        return testdriver::WaitFor([&] { return CountText(form) == text; }, kTimeoutMs);
    }
    static bool SelectAllChecked(HWND form) {
        return testdriver::Send(GetDlgItem(form, kSelectAllId), BM_GETCHECK).value_or(0) == BST_CHECKED;
    }

    // Clicks a part of the entry in this row from the top, once the entry has been painted.
    static bool ClickPart(HWND form, int row, EntryPart part) {
        HWND box = ScrollBox(form);
        LRESULT centre = -1;
        testdriver::WaitFor(
            [&] {
                centre = testdriver::Send(box, kPartCentreMessage, static_cast<WPARAM>(row), part).value_or(-1);
                return centre != -1;
            },
            kTimeoutMs);
        if (centre == -1)
            return false;
        const LPARAM at = static_cast<LPARAM>(centre);
        return testdriver::Post(box, WM_LBUTTONDOWN, MK_LBUTTON, at) && testdriver::Post(box, WM_LBUTTONUP, 0, at);
    }
    static bool ClickButton(HWND form, int id) {
        return testdriver::Post(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                reinterpret_cast<LPARAM>(GetDlgItem(form, id)));
    }

    // Waits for a message box of the program, checks its text and dismisses it.
    void Dismiss(const std::wstring& caption, const std::wstring& text) {
        HWND box = testdriver::FindMessageBox(caption, kTimeoutMs, program->Pid());
        ASSERT_NE(box, nullptr) << Narrow(caption);
        EXPECT_EQ(testdriver::MessageBoxText(box), text);
        ASSERT_TRUE(testdriver::PressButton(box, IDOK));
        ASSERT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
    }

    // The comment dialog once it shows, which is after it took its text.
    HWND CommentDialog(const std::wstring& imageId) {
        HWND dialog = testdriver::FindTopLevelWindow(L"#32770", kCommentCaptionPrefix + imageId + L"\"", kTimeoutMs,
                                                     program->Pid());
        testdriver::WaitFor([&] { return IsWindowVisible(dialog) != FALSE; }, kTimeoutMs);
        return dialog;
    }
    // An edit control's text is its own, not its window name: asked for with WM_GETTEXT, which the system carries
    // across processes.
    static std::wstring DialogText(HWND dialog) {
        wchar_t text[1024] = {};
        testdriver::Send(GetDlgItem(dialog, kTextDialogEditId), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::wstring pictures;
};

TEST_F(HistoryWindow, WithoutRecordsTheInformationBoxComesOnceAndTheServiceIsNotAsked) {
    Start();
    ClickTrayIcon();
    HWND box = testdriver::FindMessageBox(kNoHistoryCaption, kTimeoutMs, program->Pid());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), kNoHistoryText);
    // A second click while the box is up brings the same box forward.
    ClickTrayIcon();
    testdriver::Send(window, WM_NULL);
    int boxes = 0;
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
        boxes += w.className == L"#32770" && w.caption == kNoHistoryCaption;
    EXPECT_EQ(boxes, 1);
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(Requests("history").empty());
}

TEST_F(HistoryWindow, RecordsAreListedNewestFirstAndAnEntrysLinkOpensInTheBrowser) {
    const std::vector<Record> records = Seed(3);
    // Tuesday's stored preview path is made to name a picture elsewhere: the entry reads only its own file.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring elsewhere = std::wstring(temp) + L"glimmet-e2e-elsewhere.jpg";
    ASSERT_TRUE(MoveFileExW((pictures + L"\\" + records[1].imageId + L".jpg").c_str(), elsewhere.c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    const std::wstring tuesday = kKeyPath + L"\\History\\" + KeyNameOf(records[1].uploadTime);
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, tuesday.c_str(), L"PreviewPicturePath", REG_SZ, elsewhere.c_str(),
                    static_cast<DWORD>((elsewhere.size() + 1) * sizeof(wchar_t)));
    RecordBrowser();
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/3"));
    HWND box = ScrollBox(form);
    ASSERT_TRUE(testdriver::WaitFor(
        [&] { return testdriver::Send(box, kPartCentreMessage, 0, kPreview).value_or(-1) != -1; }, kTimeoutMs));
    EXPECT_EQ(testdriver::Send(box, kPartCentreMessage, 1, kPreview).value_or(0), -1) << "no preview for Tuesday";
    DeleteFileW(elsewhere.c_str());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form, kSelectAllId)));
    EXPECT_FALSE(SelectAllChecked(form));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(form, kDeleteSelectedId)));
    ASSERT_EQ(Requests("history").size(), 1u);

    ASSERT_TRUE(ClickPart(form, 0, kLink));
    ASSERT_TRUE(testdriver::WaitFor([&] { return Opened().size() == 1; }, kTimeoutMs));
    ASSERT_TRUE(ClickPart(form, 2, kPreview));
    ASSERT_TRUE(testdriver::WaitFor([&] { return Opened().size() == 2; }, kTimeoutMs));
    EXPECT_EQ(Opened()[0], records[2].link) << "Wednesday's at the top";
    EXPECT_EQ(Opened()[1], records[0].link) << "Monday's at the bottom";

    // Closed and opened again: built anew from the storage, also while it changed meanwhile.
    testdriver::Post(form, WM_CLOSE);
    ASSERT_TRUE(testdriver::WaitFor([&] { return ShowingForm() == nullptr; }, kTimeoutMs));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History\\" + KeyNameOf(records[1].uploadTime)).c_str());
    form = OpenHistory();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/2"));
}

// A record that cannot be read no longer stops the program at every start: it is skipped without a box and left as
// it is, its files with it, and the records after it are listed and keep theirs. The sweep of orphan files runs only
// when every entry's id is known.
TEST_F(HistoryWindow, UnreadableEntryIsSkippedWithoutABoxAndNoFileOfARecordIsSwept) {
    struct Case {
        const char* what;
        bool idReadable; // the broken entry's ImageID reads: the sweep can tell its files from orphans
    } cases[] = {{"UploadTime as text", true}, {"ImageID as a number as well", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Record> records = Seed(3);
        const std::wstring broken = kKeyPath + L"\\History\\" + KeyNameOf(records[1].uploadTime);
        const std::wstring text = L"46084.5";
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, broken.c_str(), L"UploadTime", REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        if (!c.idReadable) {
            const DWORD number = 7;
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, broken.c_str(), L"ImageID", REG_DWORD, &number, sizeof number);
        }
        // An old-format value that does not parse stays too, without a box.
        const std::wstring old = L"url=x|dateTime=yesterday";
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), L"555", REG_SZ, old.c_str(),
                        static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t)));
        const std::wstring cmnt = pictures + L"\\" + records[2].imageId + L".cmnt";
        CloseHandle(CreateFileW(cmnt.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const std::wstring orphan = pictures + L"\\orphan.txt";
        CloseHandle(CreateFileW(orphan.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

        Start();
        ASSERT_NE(window, nullptr);
        HWND form = OpenHistory();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/2")) << "both intact records";
        // The records are read: a box about them would have come and would wait for an answer.
        EXPECT_EQ(testdriver::FindMessageBox(kRegistryErrorCaption, 0, program->Pid()), nullptr);
        EXPECT_EQ(StoredRecords(), 3u);
        for (const Record& record : records)
            EXPECT_TRUE(FileThere(record.imageId + L".jpg")) << Narrow(record.imageId);
        EXPECT_TRUE(FileThere(records[2].imageId + L".cmnt"));
        EXPECT_EQ(FileThere(L"orphan.txt"), !c.idReadable) << "swept only after a read that knows every id";
        wchar_t value[64] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, broken.c_str(), L"UploadTime", RRF_RT_REG_SZ, nullptr, value, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::wstring(value), text) << "left as it is";
        size = sizeof value - sizeof(wchar_t);
        EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), L"555", RRF_RT_REG_SZ, nullptr,
                               value, &size),
                  ERROR_SUCCESS);

        testdriver::Post(window, kExitRequestMessage);
        EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
        window = nullptr;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str());
        for (const std::wstring& name :
             {records[0].imageId + L".jpg", records[1].imageId + L".jpg", records[2].imageId + L".jpg",
              records[2].imageId + L".cmnt", std::wstring(L"orphan.txt")})
            DeleteFileW((pictures + L"\\" + name).c_str());
    }
}

TEST_F(HistoryWindow, CheckNamingTwoOfFiveDropsThoseRecordsWithTheirFiles) {
    const std::vector<Record> records = Seed(5);
    const std::wstring cmnt = pictures + L"\\" + records[3].imageId + L".cmnt";
    CloseHandle(CreateFileW(cmnt.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_EQ(Admin(L"gone", Narrow(records[1].imageId + L"," + records[3].imageId)).status, 200u);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/3"));
    EXPECT_EQ(StoredRecords(), 3u);
    for (int gone : {1, 3})
        EXPECT_FALSE(FileThere(records[gone].imageId + L".jpg"));
    EXPECT_FALSE(FileThere(records[3].imageId + L".cmnt"));
    for (int kept : {0, 2, 4})
        EXPECT_TRUE(FileThere(records[kept].imageId + L".jpg"));
    // The request named every record, oldest first.
    const std::vector<Json> checks = Requests("history");
    ASSERT_EQ(checks.size(), 1u);
    const Json sent = Json::parse(Part(checks[0], "history"), nullptr, false);
    ASSERT_TRUE(sent.is_object());
    ASSERT_EQ(sent["image"].size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Widen(sent["image"][i].value("id", "")), records[i].imageId);
    EXPECT_EQ(Widen(sent["user"].value("id", "")), kUserId);
}

TEST_F(HistoryWindow, CheckFailuresShowTheirBoxesAndStillListTheRecords) {
    struct Case {
        const char* reply;
        bool syncErrorBox;
    };
    const Case cases[] = {
        {"history=raw:{\"pictures\":[]}", false},         // no "image": only the warning
        {"history=garbage", true},                        // no JSON object
        {"history=raw:{\"image\":{\"id\":\"x\"}}", true}, // "image" that is no array
        {"history=http-error", true},                     // no reply at all
    };
    Seed(2);
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_EQ(Admin(L"fail", c.reply).status, 200u);
        ClickTrayIcon();
        if (c.syncErrorBox)
            Dismiss(kSyncErrorCaption, L"Не удалось синхронизировать историю с сервером Проверьте подключение к сети "
                                       L"Интернет");
        Dismiss(L"Glimmet", kCheckFailedText);
        HWND form = nullptr;
        ASSERT_TRUE(testdriver::WaitFor([&] { return (form = ShowingForm()) != nullptr; }, kTimeoutMs));
        EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/2"));
        EXPECT_EQ(StoredRecords(), 2u);
        testdriver::Post(form, WM_CLOSE);
        ASSERT_TRUE(testdriver::WaitFor([&] { return ShowingForm() == nullptr; }, kTimeoutMs));
    }
    // A check that finds every picture gone leaves nothing to show, and says nothing.
    ASSERT_EQ(Admin(L"reset").status, 200u);
    ASSERT_EQ(Admin(L"gone", "all").status, 200u);
    ClickTrayIcon();
    ASSERT_TRUE(testdriver::WaitFor([&] { return StoredRecords() == 0; }, kTimeoutMs));
    testdriver::Send(window, WM_NULL);
    EXPECT_EQ(ShowingForm(), nullptr);
    for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
        EXPECT_NE(w.className, L"#32770") << Narrow(w.caption);
}

TEST_F(HistoryWindow, SelectingEveryEntryChecksSelectAllAndTheBatchDeletesTheSelected) {
    const std::vector<Record> records = Seed(4);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    for (int row = 0; row < 4; ++row)
        ASSERT_TRUE(ClickPart(form, row, kCheckBox));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 4/4"));
    EXPECT_TRUE(SelectAllChecked(form));
    // Deselecting one unchecks the box and leaves the others selected.
    ASSERT_TRUE(ClickPart(form, 3, kCheckBox));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 3/4"));
    EXPECT_FALSE(SelectAllChecked(form));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form, kDeleteSelectedId)));

    ASSERT_TRUE(ClickButton(form, kDeleteSelectedId));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/1"));
    EXPECT_EQ(StoredRecords(), 1u);
    EXPECT_EQ(Requests("delete").size(), 3u);
    EXPECT_TRUE(FileThere(records[0].imageId + L".jpg")) << "Monday's, the bottom row, was not selected";

    // The select-all box takes the last one; deleting it closes the window.
    ASSERT_TRUE(ClickButton(form, kSelectAllId));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 1/1"));
    ASSERT_TRUE(ClickButton(form, kDeleteSelectedId));
    EXPECT_TRUE(testdriver::WaitFor([&] { return ShowingForm() == nullptr; }, kTimeoutMs));
    EXPECT_EQ(StoredRecords(), 0u);
}

TEST_F(HistoryWindow, BatchWhoseLastSelectedEntryIsRefusedTriesItFourTimesAndStops) {
    const std::vector<Record> records = Seed(3);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(ClickPart(form, row, kCheckBox));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 3/3"));
    ASSERT_EQ(Admin(L"fail", "delete*4=refuse").status, 200u);
    ASSERT_TRUE(ClickButton(form, kDeleteSelectedId));
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        Dismiss(L"Glimmet", kDeleteNotConfirmedText);
    }
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/3"));
    EXPECT_FALSE(SelectAllChecked(form));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form, kSelectAllId)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(form, kDeleteSelectedId)));
    EXPECT_EQ(StoredRecords(), 3u);
    const std::vector<Json> deletes = Requests("delete");
    ASSERT_EQ(deletes.size(), 4u);
    for (const Json& request : deletes)
        EXPECT_EQ(Widen(Part(request, "image")), records[0].imageId) << "the bottom row, selected last";
    // The entries the batch did not reach are enabled again.
    ASSERT_TRUE(ClickPart(form, 1, kCheckBox));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 1/3"));
}

TEST_F(HistoryWindow, CommentIsPublishedAndOneThatFailedIsOfferedAgain) {
    const std::vector<Record> records = Seed(1);
    const std::wstring id = records[0].imageId;
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);

    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    HWND dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog), L"");
    // An empty text sends nothing.
    ASSERT_TRUE(testdriver::PressButton(dialog, IDOK));
    ASSERT_TRUE(testdriver::WaitWindowGone(dialog, kTimeoutMs));
    testdriver::Send(window, WM_NULL);
    EXPECT_TRUE(Requests("comment").empty());

    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    testdriver::Send(GetDlgItem(dialog, kTextDialogEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
    ASSERT_TRUE(testdriver::PressButton(dialog, IDOK));
    ASSERT_TRUE(WaitForRequests("comment", 1));
    const Json sent = Json::parse(Part(Requests("comment")[0], "comment"), nullptr, false);
    EXPECT_EQ(sent.value("comment", ""), "abc\r\n");
    EXPECT_EQ(Widen(sent.value("picture_id", "")), id);
    EXPECT_TRUE(testdriver::WaitFor([&] { return FileThere(id + L".cmnt"); }, kTimeoutMs));

    // The next dialog starts with the published comment; a refused one is offered again, unchanged.
    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog), L"abc\r\n");
    ASSERT_EQ(Admin(L"fail", "comment=refuse").status, 200u);
    testdriver::Send(GetDlgItem(dialog, kTextDialogEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"def\r\nghi"));
    ASSERT_TRUE(testdriver::PressButton(dialog, IDOK));
    Dismiss(kCommentErrorCaption, L"Не удалось загрузить комментарий Проверьте подключение к сети Интернет");
    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog), L"def\r\nghi\r\n");
    ASSERT_TRUE(testdriver::PressButton(dialog, IDCANCEL));
}

TEST_F(HistoryWindow, CyrillicCommentKeepsEveryCharacterOnASystemOfAnotherCodePage) {
    ASSERT_NE(GetACP(), 1251u) << "the prefix's code page holds Cyrillic: this test shows nothing here";
    const std::vector<Record> records = Seed(1);
    const std::wstring id = records[0].imageId;
    const std::wstring comment = L"Снимок для отчёта, ёжик №5";
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    HWND dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    testdriver::Send(GetDlgItem(dialog, kTextDialogEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(comment.c_str()));
    ASSERT_TRUE(testdriver::PressButton(dialog, IDOK));
    ASSERT_TRUE(WaitForRequests("comment", 1));
    ASSERT_TRUE(testdriver::WaitFor([&] { return FileThere(id + L".cmnt"); }, kTimeoutMs));

    // After a restart the comment comes from its file alone.
    testdriver::Post(window, kExitRequestMessage);
    ASSERT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
    window = nullptr;
    Start();
    form = OpenHistory();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ClickPart(form, 0, kCommentButton));
    dialog = CommentDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog), comment + L"\r\n");
    ASSERT_TRUE(testdriver::PressButton(dialog, IDCANCEL));
}

TEST_F(HistoryWindow, EntryWhoseWindowClosedWhileItsDeletionWaitedIsLeftAlone) {
    const std::vector<Record> records = Seed(2);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Admin(L"fail", "delete*1=stall:30").status, 200u);
    ASSERT_TRUE(ClickPart(form, 0, kDelete));
    ASSERT_TRUE(WaitForRequests("delete", 1));
    testdriver::Post(form, WM_CLOSE);
    ASSERT_TRUE(testdriver::WaitFor([&] { return ShowingForm() == nullptr; }, kTimeoutMs));
    // Released, the stalled reply fails and the request tries again, now accepted.
    ASSERT_EQ(Admin(L"fail", "all=normal").status, 200u);
    // The record goes first, its picture a moment later: both are waited for.
    ASSERT_TRUE(testdriver::WaitFor([&] { return StoredRecords() == 1; }, 60000));
    EXPECT_TRUE(testdriver::WaitFor([&] { return !FileThere(records[1].imageId + L".jpg"); }, kTimeoutMs));
    EXPECT_TRUE(program->IsRunning());
    form = OpenHistory();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/1"));
}

TEST_F(HistoryWindow, OneWheelNotchScrollsThirtyPixels) {
    Seed(8);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    HWND box = ScrollBox(form);
    RECT screen{};
    GetWindowRect(box, &screen);
    const LPARAM at = MAKELPARAM(screen.left + 50, screen.top + 50);
    testdriver::Post(box, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
    EXPECT_TRUE(testdriver::WaitFor([&] { return testdriver::Send(box, kScrollPositionMessage).value_or(-1) == 30; },
                                    kTimeoutMs));
    testdriver::Post(box, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at);
    EXPECT_TRUE(testdriver::WaitFor([&] { return testdriver::Send(box, kScrollPositionMessage).value_or(-1) == 0; },
                                    kTimeoutMs));
}

TEST_F(HistoryWindow, UploadWhileTheWindowShowsAddsItsEntryAtTheTop) {
    Seed(2);
    RecordBrowser();
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/2"));
    CaptureSelection();
    ASSERT_TRUE(WaitForRequests("upload", 1));
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/3"));
    HWND viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const std::wstring link = testdriver::CaptionOf(FindWindowExW(viewer, nullptr, L"GlimmetLinkLabel", nullptr));
    testdriver::Post(viewer, WM_CLOSE);
    ASSERT_TRUE(ClickPart(form, 0, kLink));
    ASSERT_TRUE(testdriver::WaitFor([&] { return !Opened().empty(); }, kTimeoutMs));
    EXPECT_EQ(Opened()[0], link);
}
} // namespace

namespace {
TEST_F(HistoryWindow, ThePartUnderThePointerShowsItsHintAndSurvivesTheWindowsClosing) {
    Seed(2);
    Start();
    HWND form = OpenHistory();
    ASSERT_NE(form, nullptr);
    HWND box = ScrollBox(form);
    LRESULT centre = -1;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] { return (centre = testdriver::Send(box, kPartCentreMessage, 0, kCheckBox).value_or(-1)) != -1; },
        kTimeoutMs));
    POINT at{static_cast<short>(LOWORD(centre)), static_cast<short>(HIWORD(centre))};
    ClientToScreen(box, &at);
    ASSERT_TRUE(testdriver::MouseMove(at.x - 1, at.y));
    ASSERT_TRUE(testdriver::MouseMove(at.x, at.y));
    std::wstring seen;
    const bool shown = testdriver::WaitFor(
        [&] {
            for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
                if (w.className == L"tooltips_class32" && w.visible) {
                    wchar_t text[256] = {};
                    testdriver::Send(w.hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
                    seen = text;
                    return true;
                }
            return false;
        },
        kTimeoutMs);
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen, L"Выделить");

    // Closed with the pointer on an entry and opened again under it: the entry the pointer was on is gone.
    testdriver::Post(form, WM_CLOSE);
    ASSERT_TRUE(testdriver::WaitFor([&] { return ShowingForm() == nullptr; }, kTimeoutMs));
    form = OpenHistory();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(testdriver::MouseMove(at.x + 1, at.y));
    testdriver::Send(ScrollBox(form), WM_NULL);
    EXPECT_TRUE(program->IsRunning());
    EXPECT_TRUE(WaitForCount(form, L"Выделено: 0/2"));
}
} // namespace
