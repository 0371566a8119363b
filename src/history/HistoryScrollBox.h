#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <memory>

#include "history/HistoryItem.h"
#include "history/ScrollRequest.h"
#include "platform/Unique.h"
#include "platform/Window.h"

// Where the scroll box gets its entries: row 0 is the top of the list.
class HistoryScrollBoxSource {
public:
    virtual std::size_t EntryCount() const = 0;
    virtual HistoryItem* EntryAtRow(std::size_t row) const = 0;

protected:
    ~HistoryScrollBoxSource() = default;
};

// The history window's scrolling area: it draws the entries one below the other without a window per entry, paints
// only the rows in view, hands clicks to the entry under the pointer, shows the hint of the part under it, and
// scrolls by the wheel (a quarter of its delta in pixels: 30 a notch), the scroll bar and the keys.
class HistoryScrollBox : public Window, public PanelBarHost {
public:
    // Asks for the row and part, returns the part's centre in client coordinates packed as MAKELONG(x, y), or -1
    // when that row or part is not on screen. wParam: the row from the top of the list, lParam: a HistoryItemPart.
    // For the tests that drive the window from outside.
    static constexpr UINT kPartCentreMessage = WM_APP + 40;
    // Returns the scroll position in pixels.
    static constexpr UINT kScrollPositionMessage = WM_APP + 41;
    // Fills the std::vector<PaintedText> at lParam with the texts the row's entry painted last (wParam: the row);
    // returns how many. For the tests that measure them in their fonts.
    static constexpr UINT kPaintedTextsMessage = WM_APP + 42;

    HistoryScrollBox(HWND parent, const HistoryScrollBoxSource& source);
    ~HistoryScrollBox() override;

    // Entries were added or removed: the scroll range follows, and no part under the pointer is remembered.
    void EntriesChanged();
    // The entry is about to be destroyed: nothing of it is remembered (the pointer's part, the pressed part).
    void EntryGone(const HistoryItem* entry);
    void ScrollTo(int position);
    int ScrollPosition() const { return position_; }
    void SetFonts(UINT dpi);
    void InvalidatePanel(const PanelBarBase& panel) override;
    // The user turned the wheel over the window; also called by the window when the wheel reaches it.
    void scrollBoxMouseWheel(int delta);
    // Takes down a hint that shows (the tip is a window of its own, which hiding the box leaves up).
    void HideHint();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int RowHeight() const;
    void Paint();
    void ReleaseFarPreviews(std::size_t firstRow, std::size_t lastRow);
    void UpdateScrollBar();
    void TrackPointer(POINT point);
    void SetHot(HistoryItem* entry, HistoryItemPart part);
    TOOLINFOW HintTool() const;
    void ShowHint();
    void scrollBoxMouseEnter();
    LRESULT PartCentre(std::size_t row, HistoryItemPart part);
    LRESULT PaintedTexts(std::size_t row, std::vector<PaintedText>& texts) const;
    HistoryItemLook Look() const;

    // The message handlers; the bool ones say whether they answered the message.
    void Scroll(ScrollRequest request);
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnButtonDown(POINT point);
    void OnButtonUp(POINT point);
    void OnCaptureChanged();
    bool OnSetCursor(LPARAM lParam);
    bool OnNotify(NMHDR& header);
    void OnThemeChanged();

    const HistoryScrollBoxSource& source_;
    UINT dpi_ = 96;
    int position_ = 0;
    static constexpr UINT_PTR kHintTimerId = 1;
    UniqueWindow tooltip_;
    bool hintShown_ = false;
    bool tracking_ = false;
    HistoryItem* hotEntry_ = nullptr;
    HistoryItemPart hotPart_ = HistoryItemPart::None;
    HistoryItem* pressedEntry_ = nullptr;
    HistoryItemPart pressedPart_ = HistoryItemPart::None;
    std::size_t previewsHeld_ = 0;
    UniqueGdi<HFONT> dateFont_;
    UniqueGdi<HFONT> linkFont_;
    UniqueGdi<HFONT> captionFont_;
    UniqueGdi<HFONT> commentFont_;
    std::unique_ptr<HistoryItemTools> tools_;
};
