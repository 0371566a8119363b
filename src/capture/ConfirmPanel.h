#pragma once
#include <windows.h>

#include "platform/Form.h"

// The overlay's small question panel: "Сохранить выделенную область?" with "ОК" and "Отмена". Sized for the DPI
// of the monitor it shows on. Its buttons, and Enter and Esc, reach the overlay as WM_COMMAND with IDOK and IDCANCEL.
class ConfirmPanel : public Form {
public:
    explicit ConfirmPanel(HWND overlay);
    ~ConfirmPanel() override;

    // The panel's size in pixels at this DPI: 201 x 94 at 96 DPI, wider where its texts need more.
    static SIZE SizeForDpi(UINT dpi);
    void ShowAt(POINT topLeft, UINT dpi);
    void Hide();
    bool IsVisible() const;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(UINT dpi);

    HWND overlay_;
    HWND label_ = nullptr;
    HWND confirmButton_ = nullptr;
    HWND cancelButton_ = nullptr;
    UINT dpi_ = 0;
};
