#include "platform/Utils.h"

#include <windows.h>

#include "base/Messages.h"
#include "base/Texts.h"
#include "platform/Clipboard.h"
#include "platform/Foreground.h"

bool CopyTextToClipboard(const std::wstring& text) {
    return PlaceOnClipboardPatiently(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void CopyLinkToClipboard(const std::wstring& link) {
    if (!CopyTextToClipboard(link)) {
        MessageBoxW(nullptr, WithClipboardHolder(LinkCopyFailedString).c_str(), ClipboardErrorCaptionString.c_str(),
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
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}

void ShowServiceWarning(const std::wstring& caption, const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}
