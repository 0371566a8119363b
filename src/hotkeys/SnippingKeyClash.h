#pragma once
#include <windows.h>

// With "PrintScreenKeyForSnippingEnabled" = 1 in HKCU\Control Panel\Keyboard (the default of Windows 11 24H2)
// PrintScreen opens the system's snipping overlay besides ours. Asks once whether to switch that off for this user:
// "Да" writes 0 there; "Нет" is remembered in the hotkeys' key and the question never comes again.
void OfferToFreePrintScreen(HWND owner);
