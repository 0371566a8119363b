#include "history/HistoryCache.h"

#include <algorithm>

namespace {
constexpr DWORD kWatchedChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
} // namespace

bool HistoryCache::ChangedElsewhere() const {
    // Without a working notification nothing can be trusted between two calls.
    return !changed_ || WaitForSingleObject(changed_.get(), 0) != WAIT_TIMEOUT;
}

void HistoryCache::Watch() {
    watched_.Close();
    if (!changed_)
        changed_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!changed_)
        return;
    ResetEvent(changed_.get());
    // Until the first record exists there is no "History" key to watch: its parent tells when it appears.
    const HKEY root = HistoryStorageBase::GetRootKey();
    const std::wstring history = HistoryStorageBase::GetHistoryKeyPath();
    const bool opened =
        watched_.OpenWithRights(root, history, KEY_NOTIFY) == RegistryKey::Opened::Ok ||
        watched_.OpenWithRights(root, history.substr(0, history.rfind(L'\\')), KEY_NOTIFY) == RegistryKey::Opened::Ok;
    if (!opened || !watched_.NotifyChanges(changed_.get(), kWatchedChanges)) {
        watched_.Close();
        changed_.reset();
    }
}

bool HistoryCache::Refresh() {
    if (!HistoryStorageBase::IsInitialized())
        return false;
    if (loaded_ && !ChangedElsewhere())
        return true;
    // Watched before reading, so that a change during the read is not lost.
    Watch();
    HistoryStorageItems items;
    HistoryReadReport report;
    if (!HistoryStorage::GetItems(items, &report))
        return false;
    items_ = std::move(items);
    report_ = std::move(report);
    loaded_ = true;
    return true;
}

void HistoryCache::BeforeChange() {
    if (loaded_ && ChangedElsewhere())
        loaded_ = false;
}

void HistoryCache::AfterChange() {
    if (loaded_)
        Watch();
}

HistoryStorageItems::iterator HistoryCache::FindByTime(double uploadTime) {
    const std::wstring name = HistoryStorageBase::UploadTimeToKeyName(uploadTime);
    return std::find_if(items_.begin(), items_.end(), [&name](const HistoryStorageItem& item) {
        return HistoryStorageBase::UploadTimeToKeyName(item.UploadTime) == name;
    });
}

bool HistoryCache::GetItems(HistoryStorageItems& items, HistoryReadReport* report) {
    if (!Refresh())
        return HistoryStorage::GetItems(items, report);
    items.insert(items.end(), items_.begin(), items_.end());
    if (report)
        *report = report_;
    return true;
}

bool HistoryCache::HasItems() {
    if (!Refresh())
        return HistoryStorage::HasItems();
    return !items_.empty();
}

bool HistoryCache::FindItemByTime(double uploadTime, HistoryStorageItem& item) {
    if (!Refresh())
        return HistoryStorage::FindItemByTime(uploadTime, item);
    auto found = FindByTime(uploadTime);
    if (found == items_.end())
        return false;
    item = *found;
    return true;
}

bool HistoryCache::AddItem(HistoryStorageItem& item) {
    Refresh();
    BeforeChange();
    if (!HistoryStorage::AddItem(item))
        return false;
    HistoryStorageItem stored;
    const bool readBack = HistoryStorage::FindItemByTime(item.UploadTime, stored);
    if (readBack)
        item = stored;
    if (loaded_) {
        if (!readBack) {
            loaded_ = false;
        } else {
            // Entry keys are named after the upload time, whose names sort as the times do: the storage's order.
            auto existing = FindByTime(item.UploadTime);
            if (existing != items_.end())
                *existing = item;
            else
                items_.insert(std::upper_bound(items_.begin(), items_.end(), item,
                                               [](const HistoryStorageItem& a, const HistoryStorageItem& b) {
                                                   return HistoryStorageBase::UploadTimeToKeyName(a.UploadTime) <
                                                          HistoryStorageBase::UploadTimeToKeyName(b.UploadTime);
                                               }),
                              item);
        }
    }
    AfterChange();
    return true;
}

bool HistoryCache::RemoveItemByTime(double uploadTime) {
    if (!Refresh())
        return HistoryStorage::RemoveItemByTime(uploadTime);
    BeforeChange();
    if (!loaded_) {
        const bool removed = HistoryStorage::RemoveItemByTime(uploadTime);
        Refresh();
        return removed;
    }
    auto found = FindByTime(uploadTime);
    if (found == items_.end())
        return false;
    const bool removed = HistoryStorage::RemoveItem(*found);
    if (removed)
        items_.erase(found);
    AfterChange();
    return removed;
}

bool HistoryCache::RemoveItemByImageID(const std::wstring& imageId) {
    if (!Refresh())
        return HistoryStorage::RemoveItemByImageID(imageId);
    BeforeChange();
    if (!loaded_) {
        const bool removed = HistoryStorage::RemoveItemByImageID(imageId);
        Refresh();
        return removed;
    }
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&imageId](const HistoryStorageItem& item) { return item.ImageID == imageId; });
    if (found == items_.end())
        return true;
    bool removed = HistoryStorage::RemoveItem(*found);
    if (removed) {
        items_.erase(found);
    } else {
        // Only an entry key named after another time than its "UploadTime" gets here: let the storage find it.
        removed = HistoryStorage::RemoveItemByImageID(imageId);
        loaded_ = false;
    }
    AfterChange();
    return removed;
}

std::wstring HistoryCache::GetKeyByImageID(const std::wstring& imageId) {
    if (!Refresh())
        return HistoryStorage::GetKeyByImageID(imageId);
    for (const HistoryStorageItem& item : items_)
        if (item.ImageID == imageId)
            return item.Key;
    return {};
}

bool HistoryCache::SaveComment(const std::wstring& imageId, const std::wstring& comment) {
    Refresh();
    const bool saved = HistoryStorage::SaveComment(imageId, comment);
    // The comment file is shared by every record of the id, and the registry did not change.
    if (loaded_) {
        const std::wstring stored = saved ? HistoryStorage::LoadComment(imageId) : std::wstring();
        for (HistoryStorageItem& item : items_)
            if (item.ImageID == imageId && saved)
                item.Comment = stored;
    }
    return saved;
}
