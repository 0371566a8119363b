#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/Unique.h"
#include "platform/Window.h"

// One row of the hotkey editor: a radio box with the action's caption and, beside it, the combination as the user
// sees it. The full text is the same combination with side names, as it is stored. Selecting the row (its radio box
// or its edit box) calls onSelect; the edit box never keeps the focus.
class HotKeyItem : public Window {
public:
    HotKeyItem(HWND parent, std::function<void(HotKeyItem&)> onSelect);
    ~HotKeyItem() override;

    void SetCaption(const std::wstring& caption);
    const std::wstring& GetCaption() const { return caption_; }
    void SetSelected(bool selected);
    bool IsSelected() const;
    void SetDisplayText(const std::wstring& text);
    void SetFullText(const std::wstring& text) { fullText_ = text; }
    const std::wstring& GetFullText() const { return fullText_; }

    // Places the row in its parent (physical pixels): the radio box up to `split`, the edit box in the rest.
    void Place(int x, int y, int width, int height, int split, UINT dpi, HFONT font);
    // The radio box's width for its whole caption in this font.
    int RadioWidthNeeded(HFONT font, UINT dpi) const;

    HWND RadioBox() const { return radioBox_; }
    HWND EditBox() const { return editBox_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    std::function<void(HotKeyItem&)> onSelect_;
    std::wstring caption_;
    std::wstring fullText_;
    HWND radioBox_ = nullptr;
    HWND editBox_ = nullptr;
    RECT editFrame_{};
    UINT dpi_ = 96;
    UniqueGdi<HBRUSH> plainBrush_;
    UniqueGdi<HBRUSH> selectedBrush_;
};
