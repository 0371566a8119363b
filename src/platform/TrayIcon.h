#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

// One notification-area icon owned by a window. Its mouse events arrive at the owner as `callbackMessage` with the
// mouse message in lParam.
class TrayIcon {
public:
    TrayIcon(HWND owner, UINT callbackMessage);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    bool Show(HICON icon, const std::wstring& hint);
    void SetIcon(HICON icon);
    // A balloon with the text only: no title and no icon.
    void ShowBalloon(const std::wstring& text);
    // Explorer restarts drop every icon; the owner calls this on "TaskbarCreated", which may also find it in place.
    void Restore();
    void Remove();

private:
    NOTIFYICONDATAW BaseData(UINT flags) const;
    // Callback message, icon and hint.
    NOTIFYICONDATAW FullData() const;

    HWND owner_;
    UINT callbackMessage_;
    HICON icon_ = nullptr;
    std::wstring hint_;
    bool added_ = false;
};
