#include "platform/Clipboard.h"

#include <cstring>

#include "platform/Unique.h"

HWND ClipboardOwnerWindow() {
    static HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    return owner;
}

bool PlaceOnClipboard(UINT format, const void* data, std::size_t size) {
    ScopedClipboard clipboard(ClipboardOwnerWindow());
    if (!clipboard.IsOpen() || !EmptyClipboard())
        return false;
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size));
    if (!memory)
        return false;
    void* target = GlobalLock(memory.get());
    if (!target)
        return false;
    if (size)
        std::memcpy(target, data, size);
    GlobalUnlock(memory.get());
    if (!SetClipboardData(format, memory.get()))
        return false;
    memory.release(); // the clipboard owns it now
    return true;
}
