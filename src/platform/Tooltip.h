#pragma once
#include <windows.h>
#include <commctrl.h>

// A tooltip window owned by `owner`, shown whether or not the owner is active, holding the one tool given. The
// caller holds it in a UniqueWindow.
inline HWND CreateTooltip(HWND owner, TOOLINFOW tool) {
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    tool.cbSize = sizeof tool;
    if (tooltip)
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return tooltip;
}
