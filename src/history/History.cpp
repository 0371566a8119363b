#include "history/History.h"

#include "base/DateTime.h"
#include "base/OnTheStack.h"
#include "base/Texts.h"
#include "history/HistoryEntryText.h"
#include "history/HistoryStorage.h"
#include "history/ImageId.h"
#include "history/PreviewPicture.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/Unique.h"
#include "platform/Utils.h"
#include "settings/StorageLocation.h"
#include "platform/Foreground.h"

namespace {
double DateTimeOf(const SYSTEMTIME& time) {
    return DaysSince1899(CalendarTime{time.wYear, time.wMonth, time.wDayOfWeek, time.wDay, time.wHour, time.wMinute,
                                      time.wSecond, time.wMilliseconds});
}

// The record as its entry shows it: the preview is always read from the record's own file in the pictures folder. The
// stored path comes from the registry, which other programs can write, and could name any file, a share elsewhere
// on the network among them.
HistoryStorageItem ShownRecord(HistoryStorageItem record) {
    record.PreviewPicturePath = HistoryStorage::PreviewPicturePathOf(record.ImageID);
    return record;
}
} // namespace

History::History(const std::wstring& serviceUrl, const std::wstring& dataFolder, HWND owner, ServiceConnection& service)
    : service_(service), client_(service.Client()) {
    const std::wstring folder = dataFolder + L"\\History";
    CreateDirectoryW(folder.c_str(), nullptr);
    HistoryStorageBase::Initialize(ProgramKeyLocation().root, ProgramKeyLocation().path);
    HistoryStorage::SetPicturesFolder(folder);
    HistoryStorage::ConvertOldHistory(serviceUrl);
    THistoryForm::Actions actions;
    actions.deleteEntry = [this](HistoryItem& entry) { DeleteEntry(entry); };
    actions.editEntry = [this](HistoryItem& entry) { EditEntry(entry); };
    actions.commentEntry = [this](HistoryItem& entry) { CommentEntry(entry); };
    actions.copyEntryLink = [this](HistoryItem& entry) { CopyEntryLink(entry); };
    actions.openEntryLink = [this](HistoryItem& entry) { OpenEntryLink(entry); };
    form_ = std::make_unique<THistoryForm>(owner, std::move(actions));
    SweepPicturesFolder();
}

History::~History() = default;

std::optional<std::wstring> History::SendHistoryCheck(const std::vector<std::wstring>& imageIds) {
    return client_.SendHistoryCheck(imageIds);
}

bool History::DeleteImage(const std::wstring& imageId) {
    return client_.DeleteImage(imageId, StoredKey(imageId));
}

RequestResult History::SendComment(const std::wstring& imageId, const std::wstring& comment) {
    const RequestResult result = client_.SendComment(imageId, StoredKey(imageId), comment);
    if (result.ok)
        CommentStored(imageId, comment);
    return result;
}

RequestResult History::RequestEditLink(const std::wstring& imageId) {
    return client_.RequestEditLink(imageId, StoredKey(imageId));
}

bool History::RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                           const SYSTEMTIME& uploadTime, const std::wstring& comment, std::string_view picture) {
    HistoryStorageItem item;
    item.UploadTime = DateTimeOf(uploadTime);
    item.ImageID = imageId;
    item.URL = link;
    item.Key = key;
    item.Comment = comment;
    if (!cache_.AddItem(item)) {
        sessionKeys_[imageId] = key;
        return false;
    }
    MakePreviewPicture(imageId, picture);
    // Listed as read back (stored preview path, comment), at the top of an open window.
    cache_.FindItemByTime(item.UploadTime, item);
    if (form_ && form_->IsShowing())
        form_->AddEntry(ShownRecord(item));
    DropBeyondLimit();
    return true;
}

void History::KeepAtMost(std::uint32_t limit) {
    limit_ = limit;
    DropBeyondLimit();
}

void History::DropBeyondLimit() {
    HistoryStorageItems items;
    if (limit_ == 0 || !cache_.GetItems(items) || items.size() <= limit_)
        return;
    // Storage order is oldest first.
    for (size_t i = 0; i + limit_ < items.size(); ++i) {
        if (!cache_.RemoveItemByTime(items[i].UploadTime))
            continue;
        if (HistoryItem* listed = form_ ? form_->FindEntryByImageID(items[i].ImageID) : nullptr)
            form_->RemoveEntry(*listed);
    }
}

void History::SweepPicturesFolder() {
    HistoryStorageItems items;
    HistoryReadReport report;
    // Only a read that knows every entry's id can tell a record's files from orphans.
    if (!cache_.GetItems(items, &report) || !report.complete)
        return;
    const std::wstring folder = HistoryStorage::GetPicturesFolder();
    if (folder.empty() || !DirectoryExists(folder))
        return;
    std::vector<std::wstring> recorded;
    for (const HistoryStorageItem& item : items)
        recorded.push_back(ImageIdFileStem(item.ImageID));
    for (const std::wstring& imageId : report.skippedImageIds)
        recorded.push_back(ImageIdFileStem(imageId));
    for (const std::wstring& file : FilesOfNoRecord(ListFiles(folder), recorded))
        DeleteFileW((folder + L"\\" + file).c_str());
}

void History::MakePreviewPicture(const std::wstring& imageId, std::string_view picture) {
    const std::wstring target = HistoryStorage::PreviewPicturePathOf(imageId);
    if (target.empty())
        return;
    const EncodedImage preview = MakePreviewJpeg(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
    if (preview.empty())
        return;
    for (int attempt = 0; attempt < 3; ++attempt)
        if (WriteWholeFile(target, preview))
            return;
}

bool History::AcceptsImageId(const std::wstring& imageId) {
    return IsAcceptableImageId(imageId);
}

bool History::UploadAccepted(const AcceptedUpload& upload) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return RecordUpload(upload.key, upload.imageId, upload.link, now, std::wstring(), upload.picture);
}

std::wstring History::StoredKey(const std::wstring& imageId) {
    std::wstring stored = cache_.GetKeyByImageID(imageId);
    if (!stored.empty())
        return stored;
    auto found = sessionKeys_.find(imageId);
    return found == sessionKeys_.end() ? std::wstring() : found->second;
}

void History::CommentStored(const std::wstring& imageId, const std::wstring& comment) {
    cache_.SaveComment(imageId, comment);
    if (form_ && form_->IsShowing())
        if (HistoryItem* entry = form_->FindEntryByImageID(imageId))
            entry->SetComment(comment);
}

bool History::GetItems(HistoryStorageItems& items) {
    return cache_.GetItems(items);
}

void History::RemoveItemByImageID(const std::wstring& imageId) {
    cache_.RemoveItemByImageID(imageId);
}

void History::BringToFront() {
    if (form_ && form_->IsShowing())
        BringToForeground(form_->Handle());
}

void History::ShowSyncError() {
    if (client_.Cancelled())
        return;
    BringToFront();
    ShowMessageBox(nullptr, HistorySyncFailedString, HistorySyncErrorCaptionString,
                   MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

bool History::CheckWithServer() {
    return CheckHistoryWithServer(*this);
}

void History::ShowHistory() {
    // A second click while the check waits only brings an open window forward.
    if (checking_) {
        BringToFront();
        return;
    }
    OnTheStack busy(busy_);
    if (!cache_.HasItems()) {
        ShowSingleMessageBox(NoHistoryString, HistoryCaptionString + L" " + ProductNameString,
                             MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    checking_ = true;
    const bool checked = CheckWithServer();
    checking_ = false;
    if (client_.Cancelled())
        return; // the program is ending
    if (!checked)
        ShowServiceWarning(ProductNameString, HistoryCheckFailedString);
    HistoryStorageItems items;
    if (!cache_.GetItems(items)) {
        ShowServiceWarning(ProductNameString, HistoryLoadFailedString);
        return;
    }
    for (HistoryStorageItem& item : items)
        item = ShownRecord(std::move(item));
    if (!items.empty())
        form_->ShowEntries(items);
}

void History::DeleteEntry(HistoryItem& entry) {
    OnTheStack busy(busy_);
    const std::uint64_t serial = entry.Serial();
    const double uploadTime = entry.GetUploadTime();
    const std::wstring imageId = entry.GetImageID();
    entry.SetEnabled(false);
    const bool accepted = DeleteImage(imageId);
    HistoryItem* listed = form_->FindEntry(serial);
    if (accepted) {
        // The service has let the picture go: the record goes too, whether or not its entry is still shown.
        cache_.RemoveItemByTime(uploadTime);
        if (listed)
            form_->RemoveEntry(*listed);
        return;
    }
    if (listed)
        listed->SetEnabled(true);
    if (!client_.Cancelled())
        ShowServiceWarning(ProductNameString, DeleteNotConfirmedString);
}

void History::EditEntry(HistoryItem& entry) {
    OnTheStack busy(busy_);
    const RequestResult result = RequestEditLink(entry.GetImageID());
    if (result.ok || result.warningShown || client_.Cancelled())
        return;
    BringToFront();
    ShowServiceWarning(EditErrorCaptionString, EditFailedString);
}

void History::CommentEntry(HistoryItem& entry) {
    OnTheStack busy(busy_);
    const std::uint64_t serial = entry.Serial();
    const std::wstring imageId = entry.GetImageID();
    const std::optional<std::wstring> typed =
        ShowTextDialog(form_->Handle(), NewCommentCaptionString + L" \"" + imageId + L"\"",
                       entry.GetCommentForEditing(), OkButtonString, DialogCancelString);
    // A comment can be replaced, not removed.
    if (!typed || typed->empty() || client_.Cancelled())
        return;
    const std::wstring comment = JoinCommentLines(*typed);
    // On acceptance the comment is saved and shown on the open window's entry of that id.
    const RequestResult result = SendComment(imageId, comment);
    HistoryItem* listed = form_->FindEntry(serial);
    if (result.ok) {
        if (listed && form_->IsShowing())
            listed->SetComment(comment);
        return;
    }
    if (listed)
        listed->SetUnsentComment(comment);
    if (result.warningShown || client_.Cancelled())
        return;
    BringToFront();
    ShowServiceWarning(CommentErrorCaptionString, CommentFailedString);
}

void History::CopyEntryLink(HistoryItem& entry) {
    OnTheStack busy(busy_);
    CopyLinkToClipboard(entry.GetURL());
}

void History::OpenEntryLink(HistoryItem& entry) {
    OpenWebAddress(nullptr, entry.GetURL());
}
