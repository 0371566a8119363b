#include "platform/Utils.h"

#include <windows.h>

#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Clipboard.h"
#include "platform/Foreground.h"
#include "platform/MessageBoxes.h"

bool CopyTextToClipboard(const std::wstring& text) {
    return PlaceOnClipboardPatiently(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void CopyLinkToClipboard(const std::wstring& link) {
    if (!CopyTextToClipboard(link)) {
        ShowMessageBox(nullptr, WithClipboardHolder(LinkCopyFailedString), ClipboardErrorCaptionString,
                       MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
        return;
    }
    if (HWND mainWindow = FindWindowW(nullptr, MainWindowCaptionString.c_str()))
        PostMessageW(mainWindow, LinkCopiedMessage, 0, 0);
}

int ShowSingleMessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
    if (HWND shown = FindWindowW(L"#32770", caption.c_str())) {
        BringToForeground(shown);
        return -1;
    }
    return ShowMessageBox(nullptr, text, caption, type);
}

void ShowServiceWarning(const std::wstring& caption, const std::wstring& text) {
    ShowMessageBox(nullptr, text, caption, MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}
