#pragma once
#include <windows.h>

#include <memory>

#include "platform/Form.h"
#include "platform/LinkLabel.h"
#include "platform/Unique.h"

// The about window: the product name with its version, the description, the rights notice and the service's address
// as a link. Made hidden at start; the tray menu shows it, not modally.
class TAboutForm : public Form {
public:
    // siteAddress: the service's base address in use (the built-in one or the administrator's "ServiceUrl").
    explicit TAboutForm(const std::wstring& siteAddress);
    ~TAboutForm() override;
    // Shows the window, or brings the one already showing to the front.
    void ShowAbout();
    void siteLinkClick();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;

private:
    void Layout(UINT dpi);
    void PaintLogo(HDC dc);

    HWND nameVersion = nullptr;
    HWND description = nullptr;
    HWND rights = nullptr;
    std::unique_ptr<LinkLabel> siteLink;
    UniqueGdi<HFONT> linkFont;
    UniqueIcon logo;
    RECT logoRect{};
};
