#include "hotkeys/SnippingKeyClash.h"

#include "base/Texts.h"
#include "hotkeys/HotKeyStorageBase.h"
#include "platform/Registry.h"

namespace {
const wchar_t kKeyboardKey[] = L"Control Panel\\Keyboard";
const wchar_t kSnippingValue[] = L"PrintScreenKeyForSnippingEnabled";
const wchar_t kDeclinedValue[] = L"SnippingKeyClashDeclined";
} // namespace

void OfferToFreePrintScreen(HWND owner) {
    RegistryKey keyboard;
    DWORD enabled = 0;
    if (keyboard.OpenWithRights(HKEY_CURRENT_USER, kKeyboardKey, KEY_QUERY_VALUE) != RegistryKey::Opened::Ok ||
        keyboard.ReadDword(kSnippingValue, enabled) != RegistryKey::Read::Ok || enabled != 1)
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
    if (keyboard.OpenWithRights(HKEY_CURRENT_USER, kKeyboardKey, KEY_SET_VALUE) == RegistryKey::Opened::Ok)
        (void)keyboard.WriteDword(kSnippingValue, 0);
}
