#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryEntryList.h"
#include "history/HistoryItem.h"
#include "history/HistoryScrollBox.h"
#include "history/HistoryStorageItem.h"
#include "platform/Form.h"
#include "platform/Unique.h"

// The history window: the entries in a scrolling area, newest at the top, under a bar with the select-all box, the
// number of selected entries and the button that deletes them. It knows nothing of the service or the storage:
// every action on an entry goes to one of the handlers it was made with. Made hidden once; closing hides it and
// destroys its entries, and the next ShowEntries builds them again.
class THistoryForm : public Form, private HistoryListWindow, private HistoryScrollBoxSource {
public:
    struct Actions {
        HistoryItem::Handler deleteEntry;
        HistoryItem::Handler editEntry;
        HistoryItem::Handler commentEntry;
        HistoryItem::Handler copyEntryLink;
        HistoryItem::Handler openEntryLink; // held; the entries open their links themselves
    };

    // Control ids, for the tests that drive the window.
    static constexpr int kSelectAllId = 201;
    static constexpr int kSelectedCountId = 202;
    static constexpr int kDeleteSelectedId = 203;

    THistoryForm(HWND owner, Actions actions);
    ~THistoryForm() override;

    // Builds the entries from the records (oldest first) when the window is hidden, then shows it and brings it to
    // the front; a showing window keeps its entries.
    void ShowEntries(const HistoryStorageItems& records);
    void AddEntry(const HistoryStorageItem& record);
    void RemoveEntry(HistoryItem& entry);
    // The first entry, in the order they were added, with exactly this image id.
    HistoryItem* FindEntryByImageID(const std::wstring& imageId) const;
    // The entry with this serial number, or null when it is gone.
    HistoryItem* FindEntry(std::uint64_t serial) const;
    using Form::IsShowing;
    std::size_t EntryCount() const override { return entries_.size(); }
    bool BatchRunning() const { return list_.BatchRunning(); }

    void FormClose();
    void selectAllCheckBoxClick();
    void deleteSelectedButtonClick();
    void EntrySelectionChanged(HistoryItem& entry);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // HistoryListWindow
    void ShowSelectedCount(const std::wstring& text) override;
    void EnableSelectAll(bool enabled) override;
    void EnableDeleteSelected(bool enabled) override;
    bool IsSelectAllChecked() const override;
    void CheckSelectAll(bool checked) override;
    void DestroyEntry(HistoryListEntry* entry) override;
    void Hide() override;
    // HistoryScrollBoxSource
    HistoryItem* EntryAtRow(std::size_t row) const override;

    void Layout();
    void ApplyDpi(UINT dpi);
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;
    void PaintBar();
    void CentreOnScreen();
    // While the entries are built the bar is updated once, at the end.
    void ApplyBar();

    Actions actions_;
    std::vector<std::unique_ptr<HistoryItem>> entries_; // in the order added: the last one is at the top
    HistoryEntryList list_{*this};
    std::unique_ptr<HistoryScrollBox> scrollBox;
    HWND selectAllCheckBox = nullptr;
    HWND selectedCountLabel = nullptr;
    HWND deleteSelectedButton = nullptr;
    UniqueWindow tooltip_;
    UniqueGdi<HBRUSH> barBrush_;
    UINT dpi_ = 96;
    bool placed_ = false;
    bool filling_ = false;
    std::wstring countText_;
    bool selectAllEnabled_ = false;
    bool deleteEnabled_ = false;
    // The select-all box's state, mirrored: the list asks for it after every change.
    bool selectAllChecked_ = false;
};
