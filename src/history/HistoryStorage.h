#pragma once
#include <string>

#include "history/HistoryStorageBase.h"
#include "history/HistoryStorageItem.h"

// The upload history: one registry entry key per upload below "History", named after its upload time, and in the
// pictures folder its preview picture (image id + ".jpg") and, when commented, its comment file (image id + ".cmnt").
// Every operation opens what it needs and closes it again; before Initialize each one returns its empty result
// (false, empty text) silently. Registry failures end in ShowRegistryError; file failures are never reported.
// Image ids name files through ImageIdFileStem; ids that are not acceptable (IsAcceptableImageId) are refused quietly.
class HistoryStorage : public HistoryStorageBase {
public:
    static void SetPicturesFolder(const std::wstring& path);
    static std::wstring GetPicturesFolder();

    // Creates or overwrites the record's entry key. The stored preview path is always pictures folder + "\" + the
    // id's file stem + ".jpg"; a non-empty Comment is saved as the comment file. False for an id that is refused.
    static bool AddItem(const HistoryStorageItem& item);
    // Appends every record with its comment, oldest first. An entry that cannot be read (a missing or malformed
    // value, one that cannot be opened) is skipped without a box and left as it is; `report`, when given, says what
    // was skipped. A missing "History" key is no error.
    static bool GetItems(HistoryStorageItems& items, HistoryReadReport* report = nullptr);
    static bool HasItems();
    static bool FindItemByTime(double uploadTime, HistoryStorageItem& item);
    // Deletes the entry key, then the preview and comment files. False, with the files left alone, when the registry
    // refuses the deletion (the key is already gone). A stored preview path other than pictures folder + "\" +
    // ImageID + ".jpg" names no file of ours and is left alone.
    static bool RemoveItem(const HistoryStorageItem& item);
    // False when no record has that time.
    static bool RemoveItemByTime(double uploadTime);
    // Removes the first entry (in registry order) whose ImageID is exactly the id, with its files. True also when
    // none matched; false when the registry refused the deletion.
    static bool RemoveItemByImageID(const std::wstring& imageId);
    // The Key of the first entry whose ImageID is exactly the id, or empty text.
    static std::wstring GetKeyByImageID(const std::wstring& imageId);
    static bool SaveComment(const std::wstring& imageId, const std::wstring& comment);
    // Empty text when there is no comment file or it cannot be read.
    static std::wstring LoadComment(const std::wstring& imageId);
    // Where AddItem puts the preview of a record of this id: pictures folder + "\" + its file stem + ".jpg", or empty
    // text for an id that names no file.
    static std::wstring PreviewPicturePathOf(const std::wstring& imageId);
    // Turns the values of the earlier format ("History" values named after the request key, "url=...|dateTime=...")
    // into entry keys and deletes them; their links become serviceUrl + "/file/" + the id. False when a record could
    // not be added or an old value not deleted (the old values then stay). An old value that does not parse shows
    // the registry error and nothing is converted; one whose id is no safe token is left where it is.
    static bool ConvertOldHistory(const std::wstring& serviceUrl);

private:
    HistoryStorage() = default;

    // Reads an entry's five values; false (a registry error) for a missing or malformed "UploadTime", a text value
    // of another type, or a failed read.
    bool ReadEntry(const RegistryKey& entry, HistoryStorageItem& item) const;
    enum class Scan { Found, NotFound, Failed }; // Failed: the registry error has been shown
    // Opens, in the open "History" key, the first entry whose "ImageID" is exactly the id.
    Scan FindEntryByImageID(const std::wstring& imageId, std::wstring& entryName, RegistryKey& entry);

    const std::wstring uploadTimeName_ = L"UploadTime";
    const std::wstring imageIdName_ = L"ImageID";
    const std::wstring urlName_ = L"URL";
    const std::wstring keyName_ = L"Key";
    const std::wstring previewPicturePathName_ = L"PreviewPicturePath";

    static std::wstring picturesFolder_;
};
