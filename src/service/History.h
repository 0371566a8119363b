#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/ServiceClient.h"
#include "service/WinHttpTransport.h"

// The program's one way to the image-hosting service: the upload of a captured picture and the requests about
// earlier uploads, over WinHTTP, with their failure boxes, and the local history of the accepted uploads (registry
// records below HKLM\SOFTWARE\Glimmet\History, preview pictures in %APPDATA%\Glimmet\History). The comment and
// editor requests prove with the upload's key, read from the history, that this client made the upload.
class History : private ServiceHost {
public:
    // What the main window lends the upload.
    struct Shell {
        std::function<bool(bool)> setUploadInProgress; // returns the previous value
        std::function<void()> startUploadAnimation;
        std::function<void()> stopUploadAnimation;
        std::function<void(const std::wstring& link)> showUploadResult; // the main window knows about instant shot
    };

    // Prepares the history: the storage, the pictures folder, the conversion of old records, the sweep of orphan files.
    History(const std::wstring& serviceUrl, Shell shell);
    ~History() override;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Uploads the saved JPEG (up to 5 passes), records it and shows its link, or warns; deletes the file.
    void UploadPicture(const std::wstring& path);
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds);
    bool DeleteImage(const std::wstring& imageId);
    RequestResult SendComment(const std::wstring& imageId, const std::wstring& comment);
    RequestResult RequestEditLink(const std::wstring& imageId);

    // Called after every accepted upload, while the picture file still exists: stores the record and writes its
    // preview picture. When the storage refuses the record the key is kept for this session only.
    void RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                      const SYSTEMTIME& uploadTime, const std::wstring& comment, const std::wstring& picturePath);
    // Deletes every file of the pictures folder that is neither the preview nor the comment of a record.
    static void SweepPicturesFolder();
    // Writes pictures folder + "\" + id + ".jpg" from the uploaded JPEG, scaled to the preview size; 3 attempts,
    // after which the preview is silently missing.
    void MakePreviewPicture(const std::wstring& imageId, const std::wstring& picturePath);

    // The program is ending: running requests end as failed, later ones are not sent, and no box is shown.
    void CancelRequests() { transport_.CancelAll(); }
    bool RequestsRunning() const { return transport_.Running() > 0; }

private:
    std::wstring UserId() override;
    std::uint32_t NextUploadKey() override;
    std::optional<std::string> ReadPicture(const std::wstring& path) override;
    void DeletePicture(const std::wstring& path) override;
    bool SetUploadInProgress(bool inProgress) override;
    void StartUploadAnimation() override;
    void StopUploadAnimation() override;
    void UploadAccepted(const AcceptedUpload& upload) override;
    std::wstring StoredKey(const std::wstring& imageId) override;
    void CommentStored(const std::wstring& imageId, const std::wstring& comment) override;
    void OpenWebAddress(const std::wstring& address) override;
    void ShowWarning(const std::wstring& caption, const std::wstring& text) override;

    Shell shell_;
    WinHttpTransport transport_;
    ServiceClient client_;
    std::map<std::wstring, std::wstring> sessionKeys_; // image id -> upload key, for records the storage refused
};

// A warning box about the service: no owner, task-modal, brought to the foreground.
void ShowServiceWarning(const std::wstring& caption, const std::wstring& text);
