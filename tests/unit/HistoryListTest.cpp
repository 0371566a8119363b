// The history window's rules apart from its window: the entry list's selection and batch delete, the shortened
// comment, the preview size.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "history/HistoryEntryList.h"
#include "history/HistoryEntryText.h"
#include "history/PreviewSize.h"

namespace {
class FakeWindow;

class FakeEntry : public HistoryListEntry {
public:
    bool IsSelected() const override { return selected; }
    void SetSelected(bool value) override { selected = value; }
    void SetEnabled(bool value) override { enabled = value; }
    void ClickDelete() override {
        ++deleteClicks;
        if (onDelete)
            onDelete(this);
    }

    bool selected = false;
    bool enabled = true;
    int deleteClicks = 0;
    std::function<void(FakeEntry*)> onDelete;
};

class FakeWindow : public HistoryListWindow {
public:
    void ShowSelectedCount(const std::wstring& value) override { text = value; }
    void EnableSelectAll(bool enabled) override { selectAllEnabled = enabled; }
    void EnableDeleteSelected(bool enabled) override { deleteEnabled = enabled; }
    bool IsSelectAllChecked() const override { return selectAllChecked; }
    void CheckSelectAll(bool checked) override { selectAllChecked = checked; }
    void DestroyEntry(HistoryListEntry* entry) override { destroyed.push_back(entry); }
    void Hide() override { ++hides; }

    std::wstring text;
    bool selectAllEnabled = false;
    bool deleteEnabled = false;
    bool selectAllChecked = false;
    std::vector<HistoryListEntry*> destroyed;
    int hides = 0;
};

class HistoryEntryListTest : public ::testing::Test {
protected:
    void AddEntries(int count) {
        for (int i = 0; i < count; ++i) {
            entries.push_back(std::make_unique<FakeEntry>());
            list.Add(entries.back().get());
        }
    }
    // A click on an entry's check box: the box changes, then the window hears of it.
    void Click(int index) {
        entries[index]->selected = !entries[index]->selected;
        list.EntrySelectionChanged(entries[index].get());
    }
    // The service accepts: the delete action removes the entry.
    void DeletesSucceed(int index) {
        entries[index]->onDelete = [this](FakeEntry* entry) { list.Remove(entry); };
    }

    FakeWindow window;
    HistoryEntryList list{window};
    std::vector<std::unique_ptr<FakeEntry>> entries;
};
} // namespace

TEST_F(HistoryEntryListTest, CountsAndBarFollowTheSelection) {
    AddEntries(7);
    EXPECT_EQ(window.text, L"Выделено: 0/7");
    EXPECT_TRUE(window.selectAllEnabled);
    EXPECT_FALSE(window.selectAllChecked);
    EXPECT_FALSE(window.deleteEnabled);

    Click(2);
    Click(5);
    EXPECT_EQ(window.text, L"Выделено: 2/7");
    EXPECT_TRUE(window.deleteEnabled);
    EXPECT_EQ(list.Selected(), (std::vector<HistoryListEntry*>{entries[2].get(), entries[5].get()}));

    for (int i = 0; i < 7; ++i) {
        if (!entries[i]->selected)
            Click(i);
    }
    EXPECT_EQ(window.text, L"Выделено: 7/7");
    EXPECT_TRUE(window.selectAllChecked);

    Click(3);
    EXPECT_FALSE(window.selectAllChecked);
    EXPECT_EQ(window.text, L"Выделено: 6/7");
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e->selected; }), 6);
}

TEST_F(HistoryEntryListTest, SelectAllSelectsAndDeselectsEveryEntry) {
    AddEntries(7);
    Click(4);
    window.selectAllChecked = true;
    list.SelectAllClicked(true);
    EXPECT_EQ(window.text, L"Выделено: 7/7");
    EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](auto& e) { return e->selected; }));
    // The one selected by hand first, then the rest in list order.
    EXPECT_EQ(list.Selected().front(), entries[4].get());

    window.selectAllChecked = false;
    list.SelectAllClicked(false);
    EXPECT_EQ(window.text, L"Выделено: 0/7");
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](auto& e) { return e->selected; }));
    EXPECT_FALSE(window.deleteEnabled);
}

TEST_F(HistoryEntryListTest, BatchDeleteRemovesTheSelectedNewestSelectionFirst) {
    AddEntries(5);
    std::vector<HistoryListEntry*> order;
    for (int i : {1, 3, 4}) {
        DeletesSucceed(i);
        auto remove = entries[i]->onDelete;
        entries[i]->onDelete = [&order, remove](FakeEntry* e) {
            order.push_back(e);
            remove(e);
        };
        Click(i);
    }
    list.DeleteSelected();
    EXPECT_EQ(order, (std::vector<HistoryListEntry*>{entries[4].get(), entries[3].get(), entries[1].get()}));
    EXPECT_EQ(list.Entries(), (std::vector<HistoryListEntry*>{entries[0].get(), entries[2].get()}));
    EXPECT_EQ(window.text, L"Выделено: 0/2");
    EXPECT_EQ(window.hides, 0);
    EXPECT_TRUE(window.selectAllEnabled);
    EXPECT_FALSE(window.selectAllChecked);
}

TEST_F(HistoryEntryListTest, BatchDeleteOfEveryEntryClosesTheWindow) {
    AddEntries(3);
    for (int i = 0; i < 3; ++i)
        DeletesSucceed(i);
    window.selectAllChecked = true;
    list.SelectAllClicked(true);
    list.DeleteSelected();
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_EQ(window.hides, 1);
    EXPECT_EQ(window.destroyed.size(), 3u);
}

TEST_F(HistoryEntryListTest, RefusedEntryIsTriedFourTimesAndEndsTheBatch) {
    AddEntries(5);
    for (int i : {0, 2, 4})
        DeletesSucceed(i);
    for (int i : {0, 2, 4})
        Click(i);
    // Disabled while the batch runs, also the entries the batch has not reached yet.
    entries[4]->onDelete = [this](FakeEntry* e) {
        EXPECT_FALSE(e->enabled);
        EXPECT_FALSE(entries[0]->enabled);
        EXPECT_FALSE(window.deleteEnabled);
        EXPECT_FALSE(window.selectAllEnabled);
    };
    list.DeleteSelected();
    EXPECT_EQ(entries[4]->deleteClicks, 4) << "a refused delete is tried four times";
    EXPECT_EQ(entries[2]->deleteClicks, 0);
    EXPECT_EQ(entries[0]->deleteClicks, 0);
    EXPECT_EQ(list.Entries().size(), 5u);
    for (auto& entry : entries) {
        EXPECT_TRUE(entry->enabled);
        EXPECT_FALSE(entry->selected);
    }
    EXPECT_EQ(window.text, L"Выделено: 0/5");
    EXPECT_TRUE(window.selectAllEnabled);
    EXPECT_FALSE(window.selectAllChecked);
    EXPECT_FALSE(window.deleteEnabled);
}

TEST_F(HistoryEntryListTest, FailuresCountOnlyInARow) {
    AddEntries(2);
    Click(0);
    Click(1);
    // Entry 1 goes through at its third try, entry 0 never: 3 + 4 clicks.
    entries[1]->onDelete = [this](FakeEntry* e) {
        if (e->deleteClicks == 3)
            list.Remove(e);
    };
    list.DeleteSelected();
    EXPECT_EQ(entries[1]->deleteClicks, 3);
    EXPECT_EQ(entries[0]->deleteClicks, 4);
    EXPECT_EQ(list.Entries(), (std::vector<HistoryListEntry*>{entries[0].get()}));
}

TEST_F(HistoryEntryListTest, ClosingTheWindowDuringABatchEndsIt) {
    AddEntries(4);
    for (int i = 0; i < 4; ++i)
        Click(i);
    // The user closes the window while the first request runs; that request then fails.
    entries[3]->onDelete = [this](FakeEntry*) { list.Close(); };
    list.DeleteSelected();
    EXPECT_EQ(entries[3]->deleteClicks, 1);
    EXPECT_EQ(entries[2]->deleteClicks, 0);
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_TRUE(list.Selected().empty());
    // Destroyed the last added first.
    EXPECT_EQ(window.destroyed,
              (std::vector<HistoryListEntry*>{entries[3].get(), entries[2].get(), entries[1].get(), entries[0].get()}));
}

TEST_F(HistoryEntryListTest, UploadDuringABatchKeepsTheBarDisabled) {
    AddEntries(2);
    Click(1);
    entries[1]->onDelete = [this](FakeEntry* e) {
        entries.push_back(std::make_unique<FakeEntry>());
        list.Add(entries.back().get());
        EXPECT_FALSE(window.selectAllEnabled);
        EXPECT_FALSE(window.deleteEnabled);
        list.Remove(e);
    };
    list.DeleteSelected();
    EXPECT_EQ(window.text, L"Выделено: 0/2");
    EXPECT_TRUE(window.selectAllEnabled);
}

TEST_F(HistoryEntryListTest, RemovingTheLastEntryClosesTheWindow) {
    AddEntries(2);
    Click(0);
    list.Remove(entries[0].get());
    EXPECT_EQ(window.text, L"Выделено: 0/1");
    EXPECT_EQ(window.hides, 0);
    list.Remove(entries[0].get()); // already gone: nothing happens
    EXPECT_EQ(window.destroyed.size(), 1u);
    list.Remove(entries[1].get());
    EXPECT_EQ(window.hides, 1);
    EXPECT_FALSE(window.selectAllEnabled);
}

TEST(HistoryEntryText, CommentsPastTwentyFiveCharactersAreShortened) {
    struct Case {
        std::wstring comment;
        std::wstring shown;
    };
    const Case cases[] = {
        {L"", L""},
        {L"abc", L"abc"},
        {std::wstring(25, L'ж'), std::wstring(25, L'ж')},
        {L"0123456789012345678901234x", L"0123456789012345678901..."},
        {std::wstring(300, L'a') + L"\r\n", std::wstring(22, L'a') + L"..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenComment(c.comment), c.shown) << c.comment.size();
}

TEST(CommentText, DialogLinesAreEachFollowedByCarriageReturnAndLineFeed) {
    struct Case {
        std::wstring typed, sent;
    };
    const Case cases[] = {
        {L"", L""},
        {L"abc", L"abc\r\n"},
        {L"a\r\nb", L"a\r\nb\r\n"},
        {L"a\r\n", L"a\r\n"},
        {L"a\nb\rc", L"a\r\nb\r\nc\r\n"},
        {L"a\r\n\r\nb", L"a\r\n\r\nb\r\n"},
        {L"\r\n", L"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinCommentLines(c.typed), c.sent) << c.typed.size();
}

TEST(PreviewSize, HundredPixelRuleWithIntegerDivisions) {
    struct Case {
        int width, height, previewWidth, previewHeight;
    };
    const Case cases[] = {
        {1366, 768, 195, 100}, // 1366 div 7, not 1366 * 100 / 768 = 177
        {800, 150, 800, 100},  // 150 div 100 is 1
        {640, 100, 640, 100},   {50, 30, 50, 30},      {100, 101, 100, 100},
        {1000, 199, 1000, 100}, {1000, 200, 500, 100}, {3840, 2160, 182, 100},
    };
    for (const Case& c : cases) {
        PreviewSize size = PreviewPictureSize(c.width, c.height);
        EXPECT_EQ(size.width, c.previewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.previewHeight) << c.width << "x" << c.height;
    }
}
