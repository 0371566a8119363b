#include "history/History.h"

#include <shellapi.h>

#include <unordered_set>

#include "base/DateTime.h"
#include "base/Texts.h"
#include "history/HistoryEntryText.h"
#include "history/HistoryStorage.h"
#include "history/ImageId.h"
#include "history/PreviewPicture.h"
#include "platform/Files.h"
#include "platform/Functions.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/Unique.h"
#include "platform/Utils.h"
#include "settings/SettingsStorageBase.h"
#include "settings/SystemRandom.h"
#include "settings/UserIdentity.h"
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

// The base name of a path: the text between the last "\" and the last ".".
std::wstring BaseNameOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    return path.substr(start, dot == std::wstring::npos || dot < start ? std::wstring::npos : dot - start);
}
} // namespace

History::History(const std::wstring& serviceUrl, const std::wstring& dataFolder, HWND owner, UploadFeedback& feedback)
    : transport_(ProductNameString + L"/" + GetFileVersionString()), feedback_(feedback),
      client_(serviceUrl, transport_, *this, feedback), outbox_(dataFolder + L"\\Outbox") {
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

void History::UploadPicture(const std::wstring& path) {
    BusyScope busy(busy_);
    // The service is back: what waited for it goes now.
    if (client_.UploadPicture(path))
        SendOutboxPictures();
}

void History::SendOutbox() {
    if (busy_ > 0)
        return;
    BusyScope busy(busy_);
    SendOutboxPictures();
}

void History::SendOutboxPictures() {
    if (sendingOutbox_)
        return;
    sendingOutbox_ = true;
    for (const std::wstring& path : outbox_.Pictures()) {
        // A picture the service refuses does not hold up the others; a service that does not answer ends the round.
        if (transport_.Cancelled() || client_.UploadQuietly(path) == ServiceClient::QuietResult::NoReply)
            break;
    }
    sendingOutbox_ = false;
}

void History::OpenOutboxFolder() {
    if (DirectoryExists(outbox_.Folder()))
        ShellExecuteW(nullptr, L"open", outbox_.Folder().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::optional<std::wstring> History::SendHistoryCheck(const std::vector<std::wstring>& imageIds) {
    return client_.SendHistoryCheck(imageIds);
}

bool History::DeleteImage(const std::wstring& imageId) {
    return client_.DeleteImage(imageId);
}

RequestResult History::SendComment(const std::wstring& imageId, const std::wstring& comment) {
    return client_.SendComment(imageId, comment);
}

RequestResult History::RequestEditLink(const std::wstring& imageId) {
    return client_.RequestEditLink(imageId);
}

void History::RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring& link,
                           const SYSTEMTIME& uploadTime, const std::wstring& comment, std::string_view picture) {
    HistoryStorageItem item;
    item.UploadTime = DateTimeOf(uploadTime);
    item.ImageID = imageId;
    item.URL = link;
    item.Key = key;
    item.Comment = comment;
    if (!cache_.AddItem(item)) {
        sessionKeys_[imageId] = key;
        return;
    }
    MakePreviewPicture(imageId, picture);
    // Listed as read back (stored preview path, comment), at the top of an open window.
    cache_.FindItemByTime(item.UploadTime, item);
    if (form_ && form_->IsShowing())
        form_->AddEntry(ShownRecord(item));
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
    const std::vector<std::wstring> files = ListFiles(folder);
    // Two files a record: a set of the ids keeps a long history's start from comparing every file with every record.
    std::unordered_set<std::wstring> recorded;
    for (const HistoryStorageItem& item : items)
        recorded.insert(ImageIdFileStem(item.ImageID));
    for (const std::wstring& imageId : report.skippedImageIds)
        recorded.insert(ImageIdFileStem(imageId));
    for (const std::wstring& file : files)
        if (!recorded.count(BaseNameOf(file)))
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

std::wstring History::UserId() {
    return SettingsStorageBase::GetUserID();
}

std::uint32_t History::NextUploadKey() {
    return NextRandomKey();
}

std::optional<std::string> History::ReadPicture(const std::wstring& path) {
    // A screenshot is far below 2 GiB; the service refuses anything near it anyway.
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, 0x7FFFFFFF);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void History::DeletePicture(const std::wstring& path) {
    DeleteFileW(path.c_str());
}

ServiceHost::Kept History::KeepForLater(const std::wstring& path) {
    switch (outbox_.Keep(path)) {
    case Outbox::Kept::Yes:
        return Kept::Yes;
    case Outbox::Kept::Full:
        return Kept::Full;
    case Outbox::Kept::Failed:
        break;
    }
    return Kept::No;
}

void History::TellKept(const std::wstring& fileName, Kept kept) {
    if (transport_.Cancelled())
        return;
    if (kept == Kept::Yes)
        feedback_.ShowNotice(OutboxKeptString + L"\n" + fileName);
    else if (kept == Kept::Full)
        ShowServiceWarning(OutboxFullCaptionString, OutboxFullString);
}

bool History::AcceptsImageId(const std::wstring& imageId) {
    return IsAcceptableImageId(imageId);
}

void History::UploadAccepted(const AcceptedUpload& upload) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    RecordUpload(upload.key, upload.imageId, upload.link, now, std::wstring(), upload.picture);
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

void History::OpenWebAddress(const std::wstring& address) {
    ::OpenWebAddress(nullptr, address);
}

void History::ShowWarning(const std::wstring& caption, const std::wstring& text) {
    if (!transport_.Cancelled())
        ShowServiceWarning(caption, text);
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
    if (transport_.Cancelled())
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
    BusyScope busy(busy_);
    if (!cache_.HasItems()) {
        ShowSingleMessageBox(NoHistoryString, HistoryCaptionString + L" " + ProductNameString,
                             MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    checking_ = true;
    const bool checked = CheckWithServer();
    checking_ = false;
    if (transport_.Cancelled())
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
    BusyScope busy(busy_);
    const std::uint64_t serial = entry.Serial();
    const double uploadTime = entry.GetUploadTime();
    const std::wstring imageId = entry.GetImageID();
    entry.SetEnabled(false);
    const bool accepted = client_.DeleteImage(imageId);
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
    if (!transport_.Cancelled())
        ShowServiceWarning(ProductNameString, DeleteNotConfirmedString);
}

void History::EditEntry(HistoryItem& entry) {
    BusyScope busy(busy_);
    const RequestResult result = client_.RequestEditLink(entry.GetImageID());
    if (result.ok || result.warningShown || transport_.Cancelled())
        return;
    BringToFront();
    ShowServiceWarning(EditErrorCaptionString, EditFailedString);
}

void History::CommentEntry(HistoryItem& entry) {
    BusyScope busy(busy_);
    const std::uint64_t serial = entry.Serial();
    const std::wstring imageId = entry.GetImageID();
    const std::optional<std::wstring> typed =
        ShowTextDialog(form_->Handle(), NewCommentCaptionString + L" \"" + imageId + L"\"",
                       entry.GetCommentForEditing(), OkButtonString, DialogCancelString);
    // A comment can be replaced, not removed.
    if (!typed || typed->empty() || transport_.Cancelled())
        return;
    const std::wstring comment = JoinCommentLines(*typed);
    // On acceptance the request saves the comment and shows it on the open window's entry of that id.
    const RequestResult result = client_.SendComment(imageId, comment);
    HistoryItem* listed = form_->FindEntry(serial);
    if (result.ok) {
        if (listed && form_->IsShowing())
            listed->SetComment(comment);
        return;
    }
    if (listed)
        listed->SetUnsentComment(comment);
    if (result.warningShown || transport_.Cancelled())
        return;
    BringToFront();
    ShowServiceWarning(CommentErrorCaptionString, CommentFailedString);
}

void History::CopyEntryLink(HistoryItem& entry) {
    BusyScope busy(busy_);
    CopyLinkToClipboard(entry.GetURL());
}

void History::OpenEntryLink(HistoryItem& entry) {
    OpenWebAddress(entry.GetURL());
}
