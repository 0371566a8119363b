// The history check's merge rule: which records go, and when the sync error box shows.
#include <gtest/gtest.h>

#include "history/HistoryCheck.h"

namespace {
class FakeHost : public HistoryCheckHost {
public:
    explicit FakeHost(std::vector<std::wstring> ids) {
        for (const std::wstring& id : ids) {
            HistoryStorageItem item;
            item.ImageID = id;
            items.push_back(item);
        }
    }
    bool GetItems(HistoryStorageItems& out) override {
        out.insert(out.end(), items.begin(), items.end());
        return getItemsResult;
    }
    std::optional<std::wstring> SendHistoryCheck(const std::vector<std::wstring>& ids) override {
        sent.push_back(ids);
        return reply;
    }
    void RemoveItemByImageID(const std::wstring& id) override { removed.push_back(id); }
    void ShowSyncError() override { ++syncErrors; }

    HistoryStorageItems items;
    bool getItemsResult = true;
    std::optional<std::wstring> reply;
    std::vector<std::vector<std::wstring>> sent;
    std::vector<std::wstring> removed;
    int syncErrors = 0;
};
} // namespace

TEST(HistoryCheck, RepliesAndTheirOutcomes) {
    struct Case {
        const char* what;
        std::optional<std::wstring> reply;
        bool result;
        int syncErrors;
        std::vector<std::wstring> removed;
    };
    const Case cases[] = {
        {"two of five gone", LR"({"image":[{"id":"b"},{"id":"d"}]})", true, 0, {L"b", L"d"}},
        {"all gone",
         LR"({"image":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"},{"id":"e"}]})",
         true,
         0,
         {L"a", L"b", L"c", L"d", L"e"}},
        {"ids not in the history", LR"({"image":[{"id":"zz"},{"id":"A"}]})", true, 0, {L"zz", L"A"}},
        {"nothing gone", LR"({"image":[]})", true, 0, {}},
        {"no reply", std::nullopt, false, 1, {}},
        {"not json", L"<html>busy</html>", false, 1, {}},
        {"an array at the top", LR"([{"id":"a"}])", false, 1, {}},
        {"no image member", LR"({"error":"x"})", false, 0, {}},
        {"image null", LR"({"image":null})", false, 0, {}},
        {"image not an array", LR"({"image":{"id":"a"}})", false, 1, {}},
        {"image a string", LR"({"image":"a"})", false, 1, {}},
        {"element not an object", LR"({"image":[{"id":"a"},"b",{"id":"c"}]})", false, 1, {L"a"}},
        {"element without id", LR"({"image":[{"id":"a"},{"name":"b"},{"id":"c"}]})", false, 0, {L"a"}},
        {"numeric id", LR"({"image":[{"id":42}]})", true, 0, {L"42"}},
    };
    for (const Case& c : cases) {
        FakeHost host({L"a", L"b", L"c", L"d", L"e"});
        host.reply = c.reply;
        EXPECT_EQ(CheckHistoryWithServer(host), c.result) << c.what;
        EXPECT_EQ(host.syncErrors, c.syncErrors) << c.what;
        EXPECT_EQ(host.removed, c.removed) << c.what;
        ASSERT_EQ(host.sent.size(), 1u) << c.what;
        EXPECT_EQ(host.sent[0], (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"})) << c.what;
    }
}

TEST(HistoryCheck, AnEmptyHistoryIsNotSent) {
    FakeHost host({});
    EXPECT_TRUE(CheckHistoryWithServer(host));
    EXPECT_TRUE(host.sent.empty());

    FakeHost failing({L"a"});
    failing.getItemsResult = false;
    EXPECT_FALSE(CheckHistoryWithServer(failing));
    EXPECT_TRUE(failing.sent.empty());
    EXPECT_EQ(failing.syncErrors, 0);
}
