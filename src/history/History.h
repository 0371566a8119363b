#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryCache.h"
#include "history/HistoryCheck.h"
#include "history/HistoryFormUnit.h"
#include "history/UploadRecords.h"
#include "platform/TextDialog.h"
#include "service/ServiceConnection.h"

// The local history of the accepted uploads (registry records below HKLM\SOFTWARE\Glimmet\History, preview pictures
// in %APPDATA%\Glimmet\History) and the requests about them, with their failure boxes. The delete, comment and
// editor requests prove with the upload's key, read from the history, that this client made the upload.
class History : public UploadRecords, private HistoryCheckHost {
public:
    // Prepares the history: the storage, the pictures folder (made inside `dataFolder`, the program's folder), the
    // conversion of old records, the history window (owned by `owner`), the sweep of orphan files. Its requests go
    // through `service`.
    History(const std::wstring& serviceUrl, const std::wstring& dataFolder, HWND owner, ServiceConnection& service);
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds) override;
    bool DeleteImage(const std::wstring& imageId);
    // On acceptance the comment is saved and shown on the open window's entry of that id.
    RequestResult SendComment(const std::wstring& imageId, const std::wstring& comment);
    RequestResult RequestEditLink(const std::wstring& imageId);

    // UploadRecords
    bool AcceptsImageId(const std::wstring& imageId) override;
    bool UploadAccepted(const AcceptedUpload& upload) override;
    bool ActionOnTheStack() const override { return busy_ > 0; }

    // Called after every accepted upload with the uploaded JPEG: stores the record and writes its preview picture.
    // When the storage refuses the record the key is kept for this session only, and the result is false.
    bool RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                      const SYSTEMTIME& uploadTime, const std::wstring& comment, std::string_view picture);
    // Keeps at most `limit` records from now on: the oldest go now and after each new one, with their files.
    void KeepAtMost(std::uint32_t limit);
    // Deletes every file of the pictures folder that is neither the preview nor the comment of a record.
    void SweepPicturesFolder();
    // Writes pictures folder + "\" + id + ".jpg" from the uploaded JPEG, scaled to the preview size; 3 attempts at
    // the write, after which the preview is silently missing.
    void MakePreviewPicture(const std::wstring& imageId, std::string_view picture);

    // The tray's history command: the check with the service, then the window with the records, or the box that
    // there is no history.
    void ShowHistory();
    bool CheckWithServer();

    // The actions the history window's entries run. Each waits for its request with the message loop turning, and
    // afterwards finds its entry again by its serial number: the window may have been closed, or the entry removed,
    // meanwhile, and a gone entry is not touched.
    void DeleteEntry(HistoryItem& entry);
    void EditEntry(HistoryItem& entry);
    void CommentEntry(HistoryItem& entry);
    void CopyEntryLink(HistoryItem& entry);
    void OpenEntryLink(HistoryItem& entry);

    THistoryForm& Form() { return *form_; }

    // The program is ending: running requests end as failed, later ones are not sent, no box is shown, and an open
    // comment dialog is cancelled.
    void CancelRequests() {
        service_.CancelAll();
        CancelTextDialog();
    }
    bool RequestsRunning() const { return service_.RequestsRunning(); }
    // An action or the history command is on the stack (maybe under a message box), or a request waits: the
    // component must not be destroyed until it has returned.
    bool Busy() const { return busy_ > 0 || RequestsRunning(); }

private:
    // The key stored with the local record of that image id, or empty text.
    std::wstring StoredKey(const std::wstring& imageId);
    // The service stored a comment: the local record takes it too.
    void CommentStored(const std::wstring& imageId, const std::wstring& comment);

    // HistoryCheckHost
    bool GetItems(HistoryStorageItems& items) override;
    void RemoveItemByImageID(const std::wstring& imageId) override;
    void ShowSyncError() override;

    // The application comes to the front before a box about an action.
    void BringToFront();

    ServiceConnection& service_;
    ServiceClient& client_;
    std::map<std::wstring, std::wstring> sessionKeys_; // image id -> upload key, for records the storage refused
    HistoryCache cache_;
    std::unique_ptr<THistoryForm> form_;
    // Drops the oldest records beyond the limit, with their files and their entries in an open window.
    void DropBeyondLimit();

    std::uint32_t limit_ = 0; // 0: no limit
    int busy_ = 0;
    bool checking_ = false;
};
