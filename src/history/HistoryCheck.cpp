#include "history/HistoryCheck.h"

#include "service/JsonParser.h"
#include "service/ParamExtracter.h"

bool CheckHistoryWithServer(HistoryCheckHost& host) {
    HistoryStorageItems items;
    if (!host.GetItems(items))
        return false;
    if (items.empty())
        return true;
    std::vector<std::wstring> imageIds;
    imageIds.reserve(items.size());
    for (const HistoryStorageItem& item : items)
        imageIds.push_back(item.ImageID);

    std::optional<std::wstring> reply = host.SendHistoryCheck(imageIds);
    NameValueList object;
    if (!reply || !ParseJsonObject(*reply, &object)) {
        host.ShowSyncError();
        return false;
    }
    std::wstring images;
    if (GetParam(L"image", &object, images) != 0)
        return false;
    ElementList elements;
    if (!ParseJsonArray(images, &elements)) {
        host.ShowSyncError();
        return false;
    }
    for (const std::wstring& element : elements) {
        NameValueList gone;
        if (!ParseJsonObject(element, &gone)) {
            host.ShowSyncError();
            return false;
        }
        std::wstring id;
        if (GetParam(L"id", &gone, id) != 0)
            return false;
        host.RemoveItemByImageID(id);
    }
    return true;
}
