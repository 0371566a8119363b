#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/HotKeyItem.h"
#include "hotkeys/Kbdhk.h"
#include "platform/Form.h"
#include "platform/Unique.h"

class HotKeyPanel;

// The hotkey editor: one row per action, the left/right check box and "Применить", which accepts the rows only when
// no two combinations match. Made once, hidden, by the hotkey manager; rows are added before each showing and
// removed after it. Shown modally; closed by the apply button (result 1) or by a close request (result 2).
class THotKeyEditForm : public Form {
public:
    static constexpr int kConfirmed = 1;
    static constexpr int kClosed = 2;

    // The hook's thread posts every key press it captured for the editor as this message: wParam the low and lParam
    // the high 32 bits of KBDHK::PackedKeys.
    static constexpr UINT kKeyCapturedMessage = WM_APP + 20;

    explicit THotKeyEditForm(HWND owner);
    ~THotKeyEditForm() override;

    // Receives each captured key press on this window's thread.
    void SetCaptureHandler(std::function<void(const KBDHK&)> handler) { onKeyCaptured_ = std::move(handler); }

    // Sets the check box and re-renders the rows as a click on it does.
    void SetCareLeftOrRight(bool value);
    bool IsCareLeftOrRight() const;
    void AddHotKeyRow(const std::wstring& caption, const KBDHK& combination);
    // Puts the snapshot into the selected row; its caption, or empty text when no row is selected.
    std::wstring CaptureCombination(const KBDHK& snapshot);
    void ClearHotKeyRows();

    // Runs until the window is closed; kConfirmed, kClosed, or 0 when the program is ending.
    int ShowModal();
    // While its modal loop runs, which ends only after the window is hidden.
    bool IsShowing() const { return showing_; }
    // Ends a running ShowModal with this result.
    void EndModal(int result) { modalResult_ = result; }
    void BringToFront();

    void careLeftOrRightKeyCheckBoxClick();
    void applyButtonClick();

    const std::vector<std::unique_ptr<HotKeyItem>>& Rows() const { return rows_; }
    HWND ApplyButton() const { return applyButton_; }
    HWND CareLeftOrRightCheckBox() const { return careLeftOrRightKeyCheckBox_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;

private:
    void SelectRow(HotKeyItem& row);
    void FocusSelectedRow();
    void Layout(UINT dpi);
    void DrawApplyButton(const DRAWITEMSTRUCT& item);

    HWND infoLabel_ = nullptr;
    std::unique_ptr<HotKeyPanel> hotKeyPanel_;
    HWND careLeftOrRightKeyCheckBox_ = nullptr;
    HWND applyButton_ = nullptr;
    std::vector<std::unique_ptr<HotKeyItem>> rows_;
    UINT dpi_ = 96;
    bool fontGiven_ = false; // the controls have the font of dpi_
    bool showing_ = false;
    int modalResult_ = 0;
    std::function<void(const KBDHK&)> onKeyCaptured_;
};
