#include "platform/Clipboard.h"

#include <cstring>

#include "platform/MessagePump.h"
#include "platform/Unique.h"

HWND ClipboardOwnerWindow() {
    static HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    return owner;
}

namespace {
constexpr int kClipboardAttempts = 10;
constexpr DWORD kClipboardRetryMs = 50;
} // namespace

bool PlaceOnClipboardPatiently(UINT format, const void* data, std::size_t size) {
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (PlaceOnClipboard(format, data, size))
            return true;
        if (attempt + 1 < kClipboardAttempts && !PumpMessagesFor(kClipboardRetryMs))
            return false;
    }
    return false;
}

std::wstring ClipboardHolderName() {
    HWND holder = GetOpenClipboardWindow();
    DWORD pid = 0;
    if (!holder || !GetWindowThreadProcessId(holder, &pid) || pid == 0)
        return {};
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length))
        return {};
    const std::wstring full(path, length);
    const std::size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

std::wstring WithClipboardHolder(const std::wstring& text) {
    const std::wstring holder = ClipboardHolderName();
    return holder.empty() ? text : text + L"\r\nБуфер обмена занят программой «" + holder + L"»";
}

bool PlaceOnClipboard(UINT format, const void* data, std::size_t size) {
    // The data is made ready before the clipboard is emptied: a set that cannot happen leaves the user's clipboard as
    // it was.
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size == 0 ? 1 : size));
    if (!memory)
        return false;
    void* target = GlobalLock(memory.get());
    if (!target)
        return false;
    if (size)
        std::memcpy(target, data, size);
    GlobalUnlock(memory.get());
    ScopedClipboard clipboard(ClipboardOwnerWindow());
    if (!clipboard.IsOpen() || !EmptyClipboard())
        return false;
    if (!SetClipboardData(format, memory.get()))
        return false;
    memory.release(); // the clipboard owns it now
    return true;
}

bool ClipboardHoldsPicture() {
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP) ||
           IsClipboardFormatAvailable(CF_DIBV5);
}

std::vector<std::uint8_t> ReadClipboardData(UINT format) {
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        ScopedClipboard clipboard(ClipboardOwnerWindow());
        if (!clipboard.IsOpen()) {
            if (attempt + 1 < kClipboardAttempts && !PumpMessagesFor(kClipboardRetryMs))
                break;
            continue;
        }
        HANDLE data = GetClipboardData(format);
        if (!data)
            return {};
        const void* bytes = GlobalLock(data);
        if (!bytes)
            return {};
        const std::size_t size = GlobalSize(data);
        std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(bytes),
                                       static_cast<const std::uint8_t*>(bytes) + size);
        GlobalUnlock(data);
        return copy;
    }
    return {};
}
