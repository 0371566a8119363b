#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryCache.h"
#include "history/HistoryCheck.h"
#include "history/HistoryFormUnit.h"
#include "history/Outbox.h"
#include "platform/TextDialog.h"
#include "service/ServiceClient.h"
#include "service/WinHttpTransport.h"

// The program's one way to the image-hosting service: the upload of a captured picture and the requests about
// earlier uploads, over WinHTTP, with their failure boxes, and the local history of the accepted uploads (registry
// records below HKLM\SOFTWARE\Glimmet\History, preview pictures in %APPDATA%\Glimmet\History). The comment and
// editor requests prove with the upload's key, read from the history, that this client made the upload.
class History : private ServiceHost, private HistoryCheckHost {
public:
    // Prepares the history: the storage, the pictures folder (made inside `dataFolder`, the program's folder), the
    // conversion of old records, the history window (owned by `owner`), the sweep of orphan files. An upload's
    // progress and result go to `feedback`.
    History(const std::wstring& serviceUrl, const std::wstring& dataFolder, HWND owner, UploadFeedback& feedback);
    ~History() override;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Uploads the saved JPEG (up to 5 passes), records it and shows its link, then sends the outbox again; or warns
    // and keeps the picture in the outbox (%APPDATA%\Glimmet\Outbox) for later.
    void UploadPicture(const std::wstring& path);
    // Sends the outbox's pictures again, oldest first, quietly; each accepted one is recorded and leaves the outbox.
    // Stops at the first that gets no reply. Nothing happens while another upload or action is on the stack.
    void SendOutbox();
    std::size_t OutboxCount() const { return outbox_.Count(); }
    void OpenOutboxFolder();
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds);
    bool DeleteImage(const std::wstring& imageId);
    RequestResult SendComment(const std::wstring& imageId, const std::wstring& comment);
    RequestResult RequestEditLink(const std::wstring& imageId);

    // Called after every accepted upload with the uploaded JPEG: stores the record and writes its preview picture.
    // When the storage refuses the record the key is kept for this session only.
    void RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                      const SYSTEMTIME& uploadTime, const std::wstring& comment, std::string_view picture);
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
        transport_.CancelAll();
        CancelTextDialog();
    }
    bool RequestsRunning() const { return transport_.Running() > 0; }
    // An action, the history command or an upload is on the stack (maybe under a message box): the component must
    // not be destroyed until it has returned.
    bool Busy() const { return busy_ > 0 || RequestsRunning(); }

private:
    std::wstring UserId() override;
    std::uint32_t NextUploadKey() override;
    std::optional<std::string> ReadPicture(const std::wstring& path) override;
    void DeletePicture(const std::wstring& path) override;
    Kept KeepForLater(const std::wstring& path) override;
    void TellKept(const std::wstring& fileName, Kept kept) override;
    bool AcceptsImageId(const std::wstring& imageId) override;
    void UploadAccepted(const AcceptedUpload& upload) override;
    std::wstring StoredKey(const std::wstring& imageId) override;
    void CommentStored(const std::wstring& imageId, const std::wstring& comment) override;
    void OpenWebAddress(const std::wstring& address) override;
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override;

    // HistoryCheckHost
    bool GetItems(HistoryStorageItems& items) override;
    void RemoveItemByImageID(const std::wstring& imageId) override;
    void ShowSyncError() override;

    // The application comes to the front before a box about an action.
    void BringToFront();

    struct BusyScope {
        explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
        ~BusyScope() { --busy_; }
        int& busy_;
    };

    void SendOutboxPictures();

    WinHttpTransport transport_;
    UploadFeedback& feedback_;
    ServiceClient client_;
    Outbox outbox_;
    bool sendingOutbox_ = false;
    std::map<std::wstring, std::wstring> sessionKeys_; // image id -> upload key, for records the storage refused
    HistoryCache cache_;
    std::unique_ptr<THistoryForm> form_;
    int busy_ = 0;
    bool checking_ = false;
};
