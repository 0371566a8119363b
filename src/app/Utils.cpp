#include "app/Utils.h"

#include <windows.h>

#include <cstring>

#include "app/Messages.h"
#include "app/Texts.h"
#include "platform/Unique.h"

bool CopyTextToClipboard(const std::wstring& text) {
    ScopedClipboard clipboard(nullptr);
    if (!clipboard.IsOpen() || !EmptyClipboard())
        return false;
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory)
        return false;
    void* target = GlobalLock(memory.get());
    if (!target)
        return false;
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory.get());
    if (!SetClipboardData(CF_UNICODETEXT, memory.get()))
        return false;
    memory.release(); // the clipboard owns it now
    return true;
}

void CopyLinkToClipboard(const std::wstring& link) {
    if (!CopyTextToClipboard(link)) {
        MessageBoxW(nullptr, LinkCopyFailedString.c_str(), ClipboardErrorCaptionString.c_str(),
                    MB_ICONWARNING | MB_TASKMODAL | MB_SETFOREGROUND);
        return;
    }
    if (HWND mainWindow = FindWindowW(nullptr, MainWindowCaptionString.c_str()))
        PostMessageW(mainWindow, LinkCopiedMessage, 0, 0);
}

int ShowSingleMessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
    if (HWND shown = FindWindowW(L"#32770", caption.c_str())) {
        SetForegroundWindow(shown);
        return -1;
    }
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}
