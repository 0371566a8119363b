#pragma once
// The history check against the service and its merge rule: the service names the pictures it no longer has, and the
// local history drops exactly those. Portable: the history component implements the host.
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryStorageItem.h"

class HistoryCheckHost {
public:
    virtual bool GetItems(HistoryStorageItems& items) = 0;
    // The reply text, or nothing when no reply came.
    virtual std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& imageIds) = 0;
    virtual void RemoveItemByImageID(const std::wstring& imageId) = 0;
    // "Не удалось синхронизировать историю с сервером ...", with the application brought to the front.
    virtual void ShowSyncError() = 0;

protected:
    ~HistoryCheckHost() = default;
};

// True when the history is known to match the service: no records (the service is not asked), or a reply whose
// "image" array was read to its end. A reply without "image", or an element without "id", gives false without the
// sync error box; no reply, or one of the wrong shape, gives the box and false. Ids named before a failure stay
// removed; nothing is ever added from the reply.
bool CheckHistoryWithServer(HistoryCheckHost& host);
