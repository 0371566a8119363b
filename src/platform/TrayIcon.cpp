#include "platform/TrayIcon.h"

#include <algorithm>

namespace {
constexpr UINT kIconId = 1;

template <size_t N> void CopyTruncated(wchar_t (&target)[N], const std::wstring& text) {
    size_t length = std::min(text.size(), N - 1);
    text.copy(target, length);
    target[length] = L'\0';
}
} // namespace

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage) : owner_(owner), callbackMessage_(callbackMessage) {}

TrayIcon::~TrayIcon() {
    Remove();
}

NOTIFYICONDATAW TrayIcon::BaseData(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
}

NOTIFYICONDATAW TrayIcon::FullData() const {
    NOTIFYICONDATAW data = BaseData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.uCallbackMessage = callbackMessage_;
    data.hIcon = icon_;
    CopyTruncated(data.szTip, hint_);
    return data;
}

bool TrayIcon::Show(HICON icon, const std::wstring& hint) {
    icon_ = icon;
    hint_ = hint;
    NOTIFYICONDATAW data = FullData();
    added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return added_;
}

void TrayIcon::SetIcon(HICON icon) {
    icon_ = icon;
    if (!added_)
        return;
    NOTIFYICONDATAW data = BaseData(NIF_ICON);
    data.hIcon = icon_;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::ShowBalloon(const std::wstring& text) {
    NOTIFYICONDATAW data = BaseData(NIF_INFO);
    CopyTruncated(data.szInfo, text);
    data.dwInfoFlags = NIIF_NONE;
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Restore() {
    added_ = false;
    if (Show(icon_, hint_))
        return;
    // The message also comes while the icon is still in place (the taskbar was only rebuilt or redrawn): the add then
    // fails as a duplicate, and the icon stays ours to change and to remove.
    NOTIFYICONDATAW data = FullData();
    added_ = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void TrayIcon::Remove() {
    if (!added_)
        return;
    NOTIFYICONDATAW data = BaseData(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}
