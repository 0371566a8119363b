#include "hotkeys/HookHandler.h"

#include <cstdint>
#include <cstring>

bool IsReadableMemory(const void* address, std::size_t size) {
    if (!address || size == 0)
        return false;
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(address, &region, sizeof region) != sizeof region)
        return false;
    if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
        return false;
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if ((region.Protect & kReadable) == 0)
        return false;
    // The whole read must fit in this region: the next one may be anything. Written so that nothing overflows.
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    const auto base = reinterpret_cast<std::uintptr_t>(region.BaseAddress);
    const std::uintptr_t offset = start - base;
    return offset <= region.RegionSize && region.RegionSize - offset >= size;
}

THookHandlerForm::THookHandlerForm(const std::wstring& title, RecordHandler handler, void* handlerData)
    : handler_(handler), handlerData_(handlerData) {
    // A top-level window, so that FindWindow sees it (a message-only window it would not).
    if (!Create(L"THookHandlerForm", title, WS_POPUP, WS_EX_TOOLWINDOW, nullptr))
        return;
    RAWINPUTDEVICE keyboard{};
    keyboard.usUsagePage = 0x01; // generic desktop controls
    keyboard.usUsage = 0x06;     // keyboard
    keyboard.dwFlags = RIDEV_INPUTSINK;
    keyboard.hwndTarget = Handle();
    hearsKeyboard_ = RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != FALSE;
}

THookHandlerForm::~THookHandlerForm() {
    if (hearsKeyboard_) {
        // One registration per process and device kind: the next handler window may make its own.
        RAWINPUTDEVICE keyboard{};
        keyboard.usUsagePage = 0x01;
        keyboard.usUsage = 0x06;
        keyboard.dwFlags = RIDEV_REMOVE;
        RegisterRawInputDevices(&keyboard, 1, sizeof keyboard);
    }
    Destroy();
}

LRESULT THookHandlerForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA)
        return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? kHookRecordWithhold : 0;
    if (message == WM_INPUT)
        OnRawInput(reinterpret_cast<HRAWINPUT>(lParam)); // the default handling below frees the input
    return Window::HandleMessage(message, wParam, lParam);
}

void THookHandlerForm::OnRawInput(HRAWINPUT input) {
    RAWINPUTHEADER header{};
    UINT size = sizeof header;
    if (GetRawInputData(input, RID_HEADER, &header, &size, sizeof(RAWINPUTHEADER)) == sizeof header &&
        header.dwType == RIM_TYPEKEYBOARD)
        lastKeyboardInput_ = GetTickCount();
}

bool THookHandlerForm::OnCopyData(const COPYDATASTRUCT* data) {
    // dwData is not looked at. The system has copied a payload from another process into ours, cbData bytes long;
    // from this thread it is the hook library's own record.
    if (!data || data->cbData != sizeof(HookEventRecord) || !data->lpData || !handler_)
        return false;
    HookEventRecord record;
    std::memcpy(&record, data->lpData, sizeof record);
    return handler_(handlerData_, record);
}
