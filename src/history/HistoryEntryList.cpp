#include "history/HistoryEntryList.h"

#include <algorithm>

#include "base/Texts.h"

namespace {
bool Erase(std::vector<HistoryListEntry*>& list, HistoryListEntry* entry) {
    auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}
} // namespace

std::wstring SelectedCountText(std::size_t selected, std::size_t all) {
    return SelectedCountString + std::to_wstring(selected) + L"/" + std::to_wstring(all);
}

void HistoryEntryList::Add(HistoryListEntry* entry) {
    entries_.push_back(entry);
    UpdateSelectionInfo();
}

void HistoryEntryList::Remove(HistoryListEntry* entry) {
    Erase(selected_, entry);
    if (!Erase(entries_, entry))
        return;
    window_.DestroyEntry(entry);
    if (entries_.empty())
        Close();
    UpdateSelectionInfo();
}

void HistoryEntryList::Close() {
    window_.Hide();
    // Copied first: destroying an entry must not find the list half changed.
    std::vector<HistoryListEntry*> entries;
    entries.swap(entries_);
    selected_.clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        window_.DestroyEntry(*it);
}

void HistoryEntryList::EntrySelectionChanged(HistoryListEntry* entry) {
    if (std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
        return;
    if (entry->IsSelected()) {
        if (std::find(selected_.begin(), selected_.end(), entry) == selected_.end())
            selected_.push_back(entry);
    } else {
        Erase(selected_, entry);
    }
    UpdateSelectionInfo();
}

void HistoryEntryList::SelectAllClicked(bool checked) {
    for (HistoryListEntry* entry : std::vector<HistoryListEntry*>(entries_)) {
        const bool selected = std::find(selected_.begin(), selected_.end(), entry) != selected_.end();
        if (checked && !selected) {
            entry->SetSelected(true);
            selected_.push_back(entry);
        } else if (!checked && selected) {
            entry->SetSelected(false);
            Erase(selected_, entry);
        }
    }
    UpdateSelectionInfo();
}

void HistoryEntryList::UpdateSelectionInfo() {
    window_.ShowSelectedCount(SelectedCountText(selected_.size(), entries_.size()));
    // A batch keeps the bar disabled to its end, also when an upload adds an entry meanwhile.
    window_.EnableSelectAll(!batchRunning_ && !entries_.empty());
    window_.EnableDeleteSelected(!batchRunning_ && !selected_.empty());
    if (selected_.size() == entries_.size()) {
        // Everything is selected already, so the box's own click would find nothing to do.
        if (!window_.IsSelectAllChecked())
            window_.CheckSelectAll(true);
    } else if (window_.IsSelectAllChecked()) {
        window_.CheckSelectAll(false);
    }
}

void HistoryEntryList::DeleteSelected() {
    if (batchRunning_)
        return;
    batchRunning_ = true;
    for (HistoryListEntry* entry : std::vector<HistoryListEntry*>(selected_))
        entry->SetEnabled(false);
    window_.EnableDeleteSelected(false);
    window_.EnableSelectAll(false);

    // Every delete request keeps the message loop turning: entries may go, and closing the window empties both lists,
    // which ends the batch. Only the number of selected entries tells whether the deletion went through.
    int failures = 0;
    while (!selected_.empty() && failures < kDeleteTries) {
        const std::size_t before = selected_.size();
        selected_.back()->ClickDelete();
        failures = selected_.size() == before ? failures + 1 : 0;
    }

    batchRunning_ = false;
    for (HistoryListEntry* entry : std::vector<HistoryListEntry*>(selected_))
        entry->SetEnabled(true);
    window_.EnableSelectAll(!entries_.empty());
    window_.CheckSelectAll(false);
    SelectAllClicked(false);
}
