#include "service/History.h"

#include "app/Functions.h"
#include "app/Texts.h"
#include "platform/LinkLabel.h"
#include "platform/Unique.h"
#include "settings/SettingsStorageBase.h"
#include "settings/UserIdentity.h"

void ShowServiceWarning(const std::wstring& caption, const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
}

History::History(const std::wstring& serviceUrl, Shell shell)
    : shell_(std::move(shell)), transport_(ProductNameString + L"/" + GetFileVersionString()),
      client_(serviceUrl, transport_, *this) {}

History::~History() = default;

void History::UploadPicture(const std::wstring& path) {
    client_.UploadPicture(path);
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

void History::RecordUpload(const std::wstring& key, const std::wstring& imageId, const std::wstring&, const SYSTEMTIME&,
                           const std::wstring&, const std::wstring&) {
    sessionKeys_[imageId] = key;
}

std::wstring History::UserId() {
    return SettingsStorageBase::GetUserID();
}

std::uint32_t History::NextUploadKey() {
    return NextRandomKey();
}

std::optional<std::string> History::ReadPicture(const std::wstring& path) {
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    UniqueHandle file(opened);
    LARGE_INTEGER size{};
    // A screenshot is far below the 4 GiB a single read can take; the service refuses anything near it anyway.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        return std::nullopt;
    return bytes;
}

void History::DeletePicture(const std::wstring& path) {
    DeleteFileW(path.c_str());
}

bool History::SetUploadInProgress(bool inProgress) {
    return shell_.setUploadInProgress ? shell_.setUploadInProgress(inProgress) : false;
}

void History::StartUploadAnimation() {
    if (shell_.startUploadAnimation)
        shell_.startUploadAnimation();
}

void History::StopUploadAnimation() {
    if (shell_.stopUploadAnimation)
        shell_.stopUploadAnimation();
}

void History::UploadAccepted(const AcceptedUpload& upload) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    RecordUpload(upload.key, upload.imageId, upload.link, now, std::wstring(), upload.path);
    if (shell_.showUploadResult && !transport_.Cancelled())
        shell_.showUploadResult(upload.link);
}

std::wstring History::StoredKey(const std::wstring& imageId) {
    auto found = sessionKeys_.find(imageId);
    return found == sessionKeys_.end() ? std::wstring() : found->second;
}

void History::CommentStored(const std::wstring&, const std::wstring&) {
    // The history window's entry and the local comment file take the comment here once they exist.
}

void History::OpenWebAddress(const std::wstring& address) {
    ::OpenWebAddress(nullptr, address);
}

void History::ShowWarning(const std::wstring& caption, const std::wstring& text) {
    if (!transport_.Cancelled())
        ShowServiceWarning(caption, text);
}
