#pragma once
#include <windows.h>

#include <string>

#include "history/HistoryStorage.h"
#include "platform/Registry.h"
#include "platform/Unique.h"

// The history's records kept in memory between the program's own changes, so that opening the window, the check
// with the service and the requests about one upload do not read every entry key again (a long history takes
// seconds to read). Every change goes to the storage first and is then applied here; a change made by anyone else
// (a registry editor, another copy of the program) is seen through a registry change notification on the "History"
// key and its subtree, and the next call reads the storage again. Reads and failures follow HistoryStorage.
class HistoryCache {
public:
    HistoryCache() = default;
    HistoryCache(const HistoryCache&) = delete;
    HistoryCache& operator=(const HistoryCache&) = delete;

    // Storage order: oldest first. `report`: what the read behind it skipped (HistoryStorage::GetItems).
    bool GetItems(HistoryStorageItems& items, HistoryReadReport* report = nullptr);
    bool HasItems();
    bool FindItemByTime(double uploadTime, HistoryStorageItem& item);
    // AddItem, then the record as read back (stored preview path, comment); false when the storage refused it.
    bool AddItem(HistoryStorageItem& item);
    bool RemoveItemByTime(double uploadTime);
    // The first record, in storage order, with exactly this id; true also when there is none.
    bool RemoveItemByImageID(const std::wstring& imageId);
    std::wstring GetKeyByImageID(const std::wstring& imageId);
    bool SaveComment(const std::wstring& imageId, const std::wstring& comment);
    // The next call reads the storage again.
    void Invalidate() { loaded_ = false; }

private:
    // Reads the storage when nothing is held yet or someone else changed it.
    bool Refresh();
    // Our own change is about to be made: a foreign one noticed before it still counts.
    void BeforeChange();
    // Our own change is done: the notification it caused is no news, so watch afresh.
    void AfterChange();
    bool ChangedElsewhere() const;
    void Watch();
    HistoryStorageItems::iterator FindByTime(double uploadTime);

    HistoryStorageItems items_;
    HistoryReadReport report_;
    bool loaded_ = false;
    RegistryKey watched_;
    UniqueHandle changed_;
};
