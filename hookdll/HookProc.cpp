#include "HookProc.h"

namespace {
constexpr int kNameCapacity = 256;
// Written once, before the program's hook thread starts; read by the hook on that thread.
char handlerClass[kNameCapacity];
char handlerName[kNameCapacity];

// Copies a zero-terminated text whole or not at all.
bool CopyName(char (&to)[kNameCapacity], const char* from) {
    if (!from)
        return false;
    int length = 0;
    while (from[length] != '\0') {
        if (++length >= kNameCapacity)
            return false;
    }
    for (int i = 0; i <= length; ++i)
        to[i] = from[i];
    return true;
}

// A window of another thread that stops answering must not hold up the desktop's keyboard: the system drops a
// low-level hook that is slow to return. The program's own window is on the hook's thread and is called directly.
constexpr UINT kSendTimeoutMs = 200;

// The handler window of this process with the registered class and title. Any program can make a window of that
// name; one of another process would take the records in the program's place and learn of every key press.
HWND FindOwnHandler() {
    const DWORD self = GetCurrentProcessId();
    for (HWND found = FindWindowExA(nullptr, nullptr, handlerClass, handlerName); found;
         found = FindWindowExA(nullptr, found, handlerClass, handlerName)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == self)
            return found;
    }
    return nullptr;
}
} // namespace

BOOL WINAPI SetHandlerWindowClassAndName(const char* className, const char* windowName) {
    handlerClass[0] = handlerName[0] = '\0';
    if (!CopyName(handlerClass, className) || !CopyName(handlerName, windowName)) {
        handlerClass[0] = handlerName[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK hookProc(int nCode, WPARAM wParam, LPARAM lParam) {
    // Negative codes belong to the hook chain alone.
    if (nCode >= 0 && handlerClass[0] != '\0') {
        if (HWND handler = FindOwnHandler()) {
            HookEventRecord record{};
            record.hookCode = nCode;
            record.message = static_cast<std::uint32_t>(wParam);
            record.eventAddress = static_cast<std::uint32_t>(static_cast<UINT_PTR>(lParam));
            COPYDATASTRUCT data{};
            data.cbData = sizeof record;
            data.lpData = &record;
            // Sent, not posted: the event's address is valid only until this hook call returns.
            DWORD_PTR answer = 0;
            const LRESULT delivered = SendMessageTimeoutW(handler, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                                          SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &answer);
            // The program took this key as its own (a hotkey it acted on): the rest of the chain, the Windows
            // snipping overlay among them, never sees it.
            if (delivered != 0 && answer == kHookRecordWithhold)
                return kHookRecordWithhold;
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}
