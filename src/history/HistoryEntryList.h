#pragma once
// The history window's list of entries, its selection and the batch delete, apart from any window. Portable: the
// window implements the two interfaces, a test does with a few lines.
#include <cstddef>
#include <string>
#include <vector>

// What the list needs of one entry.
class HistoryListEntry {
public:
    virtual bool IsSelected() const = 0;
    // Sets the check box without reporting the change back to the list.
    virtual void SetSelected(bool selected) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Runs the entry's delete action as its delete button would. On success the action removes the entry (Remove),
    // which may destroy it; the list never touches the entry after this call.
    virtual void ClickDelete() = 0;

protected:
    ~HistoryListEntry() = default;
};

// What the list needs of the window: the bar above the entries, the entries' end and the window's hiding.
class HistoryListWindow {
public:
    virtual void ShowSelectedCount(const std::wstring& text) = 0;
    virtual void EnableSelectAll(bool enabled) = 0;
    virtual void EnableDeleteSelected(bool enabled) = 0;
    virtual bool IsSelectAllChecked() const = 0;
    // Sets the select-all box without running selectAllCheckBoxClick.
    virtual void CheckSelectAll(bool checked) = 0;
    virtual void DestroyEntry(HistoryListEntry* entry) = 0;
    virtual void Hide() = 0;

protected:
    ~HistoryListWindow() = default;
};

class HistoryEntryList {
public:
    // A deletion that fails is tried this many times in a row before the batch gives up.
    static constexpr int kDeleteTries = 4;

    explicit HistoryEntryList(HistoryListWindow& window) : window_(window) {}

    // Entries in the order they were added: the window shows the last one at the top.
    const std::vector<HistoryListEntry*>& Entries() const { return entries_; }
    // Selected entries in the order they were selected.
    const std::vector<HistoryListEntry*>& Selected() const { return selected_; }
    bool BatchRunning() const { return batchRunning_; }

    void Add(HistoryListEntry* entry);
    // Forgets and destroys the entry; the last one going closes the window. Unknown entries are ignored.
    void Remove(HistoryListEntry* entry);
    // The window closes: hidden, every entry destroyed (the last added first), both lists empty.
    void Close();

    // An entry's check box was clicked.
    void EntrySelectionChanged(HistoryListEntry* entry);
    // The select-all box was clicked and is now `checked`.
    void SelectAllClicked(bool checked);
    // Deletes the selected entries, the last selected first, without asking.
    void DeleteSelected();

    // The count text ("Выделено: " selected/all) and the bar's states.
    void UpdateSelectionInfo();

private:
    HistoryListWindow& window_;
    std::vector<HistoryListEntry*> entries_;
    std::vector<HistoryListEntry*> selected_;
    bool batchRunning_ = false;
};

// "Выделено: " followed by selected/all.
std::wstring SelectedCountText(std::size_t selected, std::size_t all);
