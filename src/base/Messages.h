#pragma once
// The main window's private messages (WM_USER based, always posted). Other processes post the first two.

constexpr unsigned ShowTrayMenuMessage = 0x0400 + 10; // 1034: a second start asks for the tray menu
constexpr unsigned ExitRequestMessage = 0x0400 + 11;  // 1035: release everything and end
constexpr unsigned HotKeyActionMessage =
    0x0400 + 12;                                    // 1036: wParam 0 region, 1 active window, 2 cancel, 3 pin, 666 tick
constexpr unsigned LinkCopiedMessage = 0x0400 + 40; // 1064: a link is on the clipboard
constexpr unsigned SendOutboxMessage = 0x0400 + 41; // 1065: the start is done: send the outbox again
constexpr unsigned TextReadMessage = 0x0400 + 42;   // 1066: the text from the screen has been read
constexpr unsigned ResendAnsweredMessage = 0x0400 + 43; // 1067: wParam the number of an outbox pass that ended

// HotKeyActionMessage parameters.
constexpr unsigned RegionShotAction = 0;
constexpr unsigned ActiveWindowShotAction = 1;
constexpr unsigned CancelShotAction = 2;
constexpr unsigned PinFromClipboardAction = 3;
constexpr unsigned WatchdogTickAction = 666;
// lParam of a RegionShotAction from the keyboard hook that took the once-a-second re-arm for it already; 0 otherwise.
constexpr long RegionShotRearmTaken = 1;
