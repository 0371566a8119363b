#include "hotkeys/KeyboardHooker.h"

#include <cstdint>
#include <cstring>

#include "base/Utf8.h"

namespace {
const char kHandlerClass[] = "THookHandlerForm";
} // namespace

KeyboardHooker::KeyboardHooker(const std::string& productName) : windowName_("KeyboardHookHandlerForm_" + productName) {
    SetHandlerWindowClassAndName(kHandlerClass, windowName_.c_str());
}

KeyboardHooker::~KeyboardHooker() {
    (void)Unhook();
    // The window goes with its hooker: a record arriving later (from any process) must not reach a freed object.
    handlerForm_.reset();
}

bool KeyboardHooker::Start(ClientCallback callback, void* clientData) {
    if (!callback)
        return false;
    callback_ = callback;
    clientData_ = clientData;
    handlerForm_ = std::make_unique<THookHandlerForm>(WidenAscii(windowName_), &KeyboardHooker::OnRecord, this);
    return handlerForm_->Handle() != nullptr;
}

void KeyboardHooker::Stop() {
    (void)Unhook();
    handlerForm_.reset();
}

bool KeyboardHooker::Hook() {
    if (hook_)
        return false;
    hook_.reset(SetWindowsHookExW(WH_KEYBOARD_LL, &hookProc, GetModuleHandleW(L"HOOKProc"), 0));
    return static_cast<bool>(hook_);
}

bool KeyboardHooker::Unhook() {
    if (!hook_)
        return true;
    if (!UnhookWindowsHookEx(hook_.get())) {
        // The system removes a low-level hook that was too slow, and says nothing: its handle is then no hook any
        // more, and no hook remains. Any other failure keeps the handle for the next try.
        if (GetLastError() != ERROR_INVALID_HOOK_HANDLE)
            return false;
    }
    (void)hook_.release(); // removed above
    return true;
}

// Runs inside the hook call for every keyboard event of the desktop: no allocation, no lock, no I/O.
bool KeyboardHooker::OnRecord(void* self, const HookEventRecord& record) {
    auto* hooker = static_cast<KeyboardHooker*>(self);
    // The genuine address is the hook's KBDLLHOOKSTRUCT on this thread's stack; a forged one may point anywhere.
    const void* event = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(record.eventAddress));
    if (!hooker->callback_ || !IsReadableMemory(event, sizeof(DWORD)))
        return false;
    DWORD virtualKey = 0;
    std::memcpy(&virtualKey, event, sizeof virtualKey);
    hooker->lastEventTick_ = GetTickCount();
    const KBDHK snapshot(hooker->keyState_, virtualKey);
    return hooker->callback_(hooker->clientData_, record, virtualKey, snapshot);
}
