#include "history/HistoryStorage.h"

#include <unordered_set>

#include "base/Utf8.h"
#include "history/CommentCodec.h"
#include "history/CommentFile.h"
#include "history/ImageId.h"
#include "history/OldHistoryFormat.h"
#include "platform/Files.h"

std::wstring HistoryStorage::picturesFolder_;

namespace {
// Missing text values read as empty text.
bool ReadTextOrEmpty(const RegistryKey& key, const std::wstring& name, std::wstring& text) {
    switch (key.ReadString(name, text)) {
    case RegistryKey::Read::Ok:
        return true;
    case RegistryKey::Read::Missing:
        text.clear();
        return true;
    case RegistryKey::Read::WrongType:
    case RegistryKey::Read::Failed:
        break;
    }
    return false;
}

// Exactly eight bytes of REG_BINARY: anything else, or no value, is a broken entry.
bool ReadUploadTime(const RegistryKey& key, const std::wstring& name, double& uploadTime) {
    return key.ReadBinary(name, &uploadTime, sizeof uploadTime) == RegistryKey::Read::Ok;
}

bool WriteUploadTime(RegistryKey& key, const std::wstring& name, double uploadTime) {
    return key.WriteBinary(name, &uploadTime, sizeof uploadTime);
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteFileIfPresent(const std::wstring& path) {
    if (!path.empty() && FileExists(path))
        DeleteFileW(path.c_str());
}

// The base names of the folder's comment files.
std::unordered_set<std::wstring> CommentedImageIds(const std::wstring& folder) {
    std::unordered_set<std::wstring> ids;
    if (folder.empty())
        return ids;
    for (const std::wstring& name : ListFiles(folder, L"*.cmnt"))
        if (name.size() > 5)
            ids.insert(LowerAscii(name.substr(0, name.size() - 5)));
    return ids;
}

wchar_t LocaleDecimalSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 0 || separator[0] == L'\0')
        return L'.';
    return separator[0];
}
} // namespace

void HistoryStorage::SetPicturesFolder(const std::wstring& path) {
    picturesFolder_ = path;
}
std::wstring HistoryStorage::GetPicturesFolder() {
    return picturesFolder_;
}

namespace {
// A file of the pictures folder named after an image id; empty text when there is no folder yet or the id could
// name something outside it.
std::wstring PicturesFolderFile(const std::wstring& folder, const std::wstring& imageId, const wchar_t* extension) {
    const std::wstring stem = ImageIdFileStem(imageId);
    if (folder.empty() || stem.empty())
        return {};
    return folder + L"\\" + stem + extension;
}

// A record's stored preview path comes from the registry, which other programs can write: it is deleted only when it
// names the preview that AddItem stores for the record's id, never a file elsewhere.
void DeleteStoredPreview(const std::wstring& folder, const std::wstring& storedPath, const std::wstring& imageId) {
    const std::wstring preview = PicturesFolderFile(folder, imageId, L".jpg");
    if (preview.empty() || preview.size() != storedPath.size() ||
        CompareStringOrdinal(preview.c_str(), static_cast<int>(preview.size()), storedPath.c_str(),
                             static_cast<int>(storedPath.size()), TRUE) != CSTR_EQUAL)
        return;
    DeleteFileIfPresent(storedPath);
}
} // namespace

bool HistoryStorage::ReadEntry(const RegistryKey& entry, HistoryStorageItem& item) const {
    return ReadTextOrEmpty(entry, imageIdName_, item.ImageID) && ReadTextOrEmpty(entry, urlName_, item.URL) &&
           ReadTextOrEmpty(entry, keyName_, item.Key) && ReadUploadTime(entry, uploadTimeName_, item.UploadTime) &&
           ReadTextOrEmpty(entry, previewPicturePathName_, item.PreviewPicturePath);
}

bool HistoryStorage::AddItem(const HistoryStorageItem& item) {
    if (!IsInitialized() || !IsAcceptableImageId(item.ImageID))
        return false;
    HistoryStorage storage;
    RegistryKey entry;
    if (!CreateEntry(UploadTimeToKeyName(item.UploadTime), entry)) {
        ShowRegistryError();
        return true;
    }
    const std::wstring previewPath = PicturesFolderFile(picturesFolder_, item.ImageID, L".jpg");
    if (!entry.WriteString(storage.imageIdName_, item.ImageID) || !entry.WriteString(storage.urlName_, item.URL) ||
        !entry.WriteString(storage.keyName_, item.Key) ||
        !WriteUploadTime(entry, storage.uploadTimeName_, item.UploadTime) ||
        !entry.WriteString(storage.previewPicturePathName_, previewPath)) {
        ShowRegistryError();
        return true;
    }
    if (!item.Comment.empty())
        SaveComment(item.ImageID, item.Comment);
    return true;
}

bool HistoryStorage::GetItems(HistoryStorageItems& items, HistoryReadReport* report) {
    HistoryReadReport ignored;
    HistoryReadReport& read = report ? *report : ignored;
    read = HistoryReadReport{};
    if (!IsInitialized()) {
        read.complete = false;
        return false;
    }
    HistoryStorage storage;
    switch (storage.OpenHistory(Access::Read)) {
    case Opened::Ok:
        break;
    case Opened::Missing:
        return true;
    case Opened::Refused:
    case Opened::Failed:
        read.complete = false;
        return true;
    }
    std::vector<std::wstring> names;
    if (!storage.History().ListSubkeyNames(names)) {
        read.complete = false;
        ShowRegistryError();
        return true;
    }
    // One listing of the folder instead of a file lookup per record: most records have no comment.
    const std::unordered_set<std::wstring> commented = CommentedImageIds(picturesFolder_);
    items.reserve(items.size() + names.size());
    for (const std::wstring& name : names) {
        RegistryKey entry;
        switch (storage.OpenEntry(name, Access::Read, entry)) {
        case Opened::Ok:
            break;
        case Opened::Missing: // removed since the listing: nothing of it is left to keep
            continue;
        case Opened::Refused:
        case Opened::Failed:
            read.complete = false;
            continue;
        }
        HistoryStorageItem item;
        // A broken entry must not keep the program from starting, nor cost the records after it: it is skipped,
        // and its files are kept when its id can be read.
        if (!storage.ReadEntry(entry, item)) {
            std::wstring id;
            switch (entry.ReadString(storage.imageIdName_, id)) {
            case RegistryKey::Read::Ok:
                read.skippedImageIds.push_back(id);
                break;
            case RegistryKey::Read::Missing:
                break;
            case RegistryKey::Read::WrongType:
            case RegistryKey::Read::Failed:
                read.complete = false;
                break;
            }
            continue;
        }
        if (commented.count(LowerAscii(ImageIdFileStem(item.ImageID))))
            item.Comment = LoadComment(item.ImageID);
        items.push_back(std::move(item));
    }
    return true;
}

bool HistoryStorage::HasItems() {
    if (!IsInitialized())
        return false;
    HistoryStorage storage;
    if (storage.OpenHistory(Access::Read) != Opened::Ok)
        return false;
    DWORD count = 0;
    if (!storage.History().CountSubkeys(count)) {
        ShowRegistryError();
        return false;
    }
    return count > 0;
}

bool HistoryStorage::FindItemByTime(double uploadTime, HistoryStorageItem& item) {
    if (!IsInitialized())
        return false;
    HistoryStorage storage;
    if (storage.OpenHistory(Access::Read) != Opened::Ok)
        return false;
    RegistryKey entry;
    // An entry that cannot be read is no record, as in GetItems.
    if (storage.OpenEntry(UploadTimeToKeyName(uploadTime), Access::Read, entry) != Opened::Ok)
        return false;
    HistoryStorageItem found;
    if (!storage.ReadEntry(entry, found))
        return false;
    found.Comment = LoadComment(found.ImageID);
    item = std::move(found);
    return true;
}

bool HistoryStorage::RemoveItem(const HistoryStorageItem& item) {
    if (!IsInitialized())
        return false;
    HistoryStorage storage;
    if (storage.OpenHistory(Access::Full) != Opened::Ok) {
        ShowRegistryError();
        return false;
    }
    if (!storage.History().DeleteSubtree(UploadTimeToKeyName(item.UploadTime)))
        return false;
    DeleteStoredPreview(picturesFolder_, item.PreviewPicturePath, item.ImageID);
    DeleteFileIfPresent(PicturesFolderFile(picturesFolder_, item.ImageID, L".cmnt"));
    return true;
}

bool HistoryStorage::RemoveItemByTime(double uploadTime) {
    HistoryStorageItem item;
    return FindItemByTime(uploadTime, item) && RemoveItem(item);
}

HistoryStorage::Scan HistoryStorage::FindEntryByImageID(const std::wstring& imageId, std::wstring& entryName,
                                                        RegistryKey& entry) {
    if (OpenHistory(Access::Read) != Opened::Ok) {
        ShowRegistryError();
        return Scan::Failed;
    }
    std::vector<std::wstring> names;
    if (!History().ListSubkeyNames(names)) {
        ShowRegistryError();
        return Scan::Failed;
    }
    std::wstring storedId;
    for (const std::wstring& name : names) {
        // Entries that cannot be read are skipped, as in GetItems.
        if (OpenEntry(name, Access::Read, entry) != Opened::Ok ||
            entry.ReadString(imageIdName_, storedId) != RegistryKey::Read::Ok)
            continue;
        if (storedId == imageId) {
            entryName = name;
            return Scan::Found;
        }
    }
    entry.Close();
    return Scan::NotFound;
}

bool HistoryStorage::RemoveItemByImageID(const std::wstring& imageId) {
    if (!IsInitialized())
        return false;
    // No record can carry such an id: AddItem refuses it.
    if (!IsAcceptableImageId(imageId))
        return true;
    HistoryStorage storage;
    std::wstring name;
    RegistryKey entry;
    if (storage.FindEntryByImageID(imageId, name, entry) != Scan::Found)
        return true;
    double uploadTime = 0;
    std::wstring previewPath;
    // A broken entry of that id is left as it is: it is no record.
    if (!ReadUploadTime(entry, storage.uploadTimeName_, uploadTime) ||
        !ReadTextOrEmpty(entry, storage.previewPicturePathName_, previewPath))
        return true;
    entry.Close();
    // The key that matched is the one deleted, even should its "UploadTime" name another record's key.
    if (storage.OpenHistory(Access::Full) != Opened::Ok) {
        ShowRegistryError();
        return true;
    }
    if (!storage.History().DeleteSubtree(name))
        return false;
    DeleteStoredPreview(picturesFolder_, previewPath, imageId);
    DeleteFileIfPresent(PicturesFolderFile(picturesFolder_, imageId, L".cmnt"));
    return true;
}

std::wstring HistoryStorage::GetKeyByImageID(const std::wstring& imageId) {
    if (!IsInitialized())
        return {};
    HistoryStorage storage;
    std::wstring name;
    RegistryKey entry;
    if (storage.FindEntryByImageID(imageId, name, entry) != Scan::Found)
        return {};
    std::wstring key;
    if (!ReadTextOrEmpty(entry, storage.keyName_, key))
        return {};
    return key;
}

bool HistoryStorage::SaveComment(const std::wstring& imageId, const std::wstring& comment) {
    if (!IsInitialized())
        return false;
    const std::wstring path = PicturesFolderFile(picturesFolder_, imageId, L".cmnt");
    if (path.empty())
        return false;
    std::vector<std::uint8_t> bytes = EncodeCommentFile(comment, CP_ACP);
    return !bytes.empty() && WriteWholeFile(path, bytes);
}

std::wstring HistoryStorage::PreviewPicturePathOf(const std::wstring& imageId) {
    return PicturesFolderFile(picturesFolder_, imageId, L".jpg");
}

std::wstring HistoryStorage::LoadComment(const std::wstring& imageId) {
    if (!IsInitialized())
        return {};
    const std::wstring path = PicturesFolderFile(picturesFolder_, imageId, L".cmnt");
    if (path.empty())
        return {};
    // A comment file is smaller than the text it inflates to; one past that limit is not ours.
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, kCommentInflateLimit);
    if (!bytes)
        return {};
    return DecodeCommentFile(*bytes, CP_ACP);
}

bool HistoryStorage::ConvertOldHistory(const std::wstring& serviceUrl) {
    if (!IsInitialized())
        return false;
    struct OldValue {
        std::wstring name;
        HistoryStorageItem item;
    };
    std::vector<OldValue> converted;
    {
        HistoryStorage storage;
        switch (storage.OpenHistory(Access::Full)) {
        case Opened::Ok:
            break;
        case Opened::Missing:
            return true;
        case Opened::Refused:
        case Opened::Failed:
            ShowRegistryError();
            return true;
        }
        std::vector<std::wstring> names;
        if (!storage.History().ListValueNames(names)) {
            ShowRegistryError();
            return true;
        }
        if (names.empty())
            return true;
        const wchar_t separator = LocaleDecimalSeparator();
        for (const std::wstring& name : names) {
            std::wstring data;
            std::optional<OldHistoryRecord> record;
            // A value that does not read stays where it is, and the others are converted: a box here would come
            // at every start.
            if (storage.History().ReadString(name, data) != RegistryKey::Read::Ok ||
                !(record = ParseOldHistoryValue(data, separator)))
                continue;
            // Its id would name files outside the pictures folder: the value stays as it is.
            if (!IsAcceptableImageId(record->imageId))
                continue;
            OldValue value;
            value.name = name;
            value.item.Key = name;
            value.item.ImageID = record->imageId;
            value.item.URL = serviceUrl + L"/file/" + record->imageId;
            value.item.UploadTime = record->uploadTime;
            value.item.PreviewPicturePath = PicturesFolderFile(picturesFolder_, record->imageId, L".jpg");
            converted.push_back(std::move(value));
        }
    }
    for (const OldValue& value : converted) {
        if (!AddItem(value.item))
            return false;
    }
    HistoryStorage storage;
    if (storage.OpenHistory(Access::Full) != Opened::Ok) {
        ShowRegistryError();
        return false;
    }
    for (const OldValue& value : converted) {
        if (!storage.History().DeleteValue(value.name))
            return false;
    }
    return true;
}
