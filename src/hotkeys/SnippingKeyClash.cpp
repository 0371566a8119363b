#include "hotkeys/SnippingKeyClash.h"

#include "base/Texts.h"
#include "hotkeys/HotKeyStorageBase.h"
#include "platform/Unique.h"

namespace {
const wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
const wchar_t kSnippingValue[] = L"PrintScreenKeyForSnippingEnabled";
const wchar_t kDeclinedValue[] = L"SnippingKeyClashDeclined";
} // namespace

void OfferToFreePrintScreen(HWND owner) {
    DWORD enabled = 0;
    DWORD size = sizeof enabled;
    if (RegGetValueW(HKEY_CURRENT_USER, kKeyboardKey, kSnippingValue, RRF_RT_REG_DWORD, nullptr, &enabled, &size) !=
            ERROR_SUCCESS ||
        enabled != 1)
        return;
    if (!HotKeyStorageBase::ReadStringValue(kDeclinedValue).empty())
        return;
    const int answer = MessageBoxW(owner, SnippingKeyClashString.c_str(), SnippingKeyClashCaptionString.c_str(),
                                   MB_ICONQUESTION | MB_YESNO | MB_TASKMODAL | MB_SETFOREGROUND);
    if (answer == IDNO) {
        HotKeyStorageBase::WriteStringValue(kDeclinedValue, L"1");
        return;
    }
    if (answer != IDYES)
        return;
    // This user's setting only; a write that fails asks again at the next start.
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyboardKey, 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS)
        return;
    UniqueHkey key(opened);
    const DWORD off = 0;
    RegSetValueExW(key.get(), kSnippingValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
}
