#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A hidden message-only window of this process that owns what it puts on the clipboard: opened without an owner,
// EmptyClipboard would leave the clipboard ownerless and Windows may then refuse SetClipboardData.
// Made on first use by the calling thread, which must be the GUI thread.
HWND ClipboardOwnerWindow();

// Empties the clipboard and places one format, taking a copy of the bytes. False when the clipboard is held by
// another program or memory is short.
[[nodiscard]] bool PlaceOnClipboard(UINT format, const void* data, std::size_t size);
// PlaceOnClipboard up to 10 times, 50 ms apart, handling this thread's messages in between: clipboard history,
// clipboard managers and remote desktop hold the clipboard for tens of milliseconds after every change.
[[nodiscard]] bool PlaceOnClipboardPatiently(UINT format, const void* data, std::size_t size);

// The clipboard holds a picture (a bitmap or a DIB, which the system makes of each other).
bool ClipboardHoldsPicture();
// A copy of the clipboard's data in that format; empty when there is none or the clipboard stays held.
std::vector<std::uint8_t> ReadClipboardData(UINT format);

// The program that holds the clipboard open now, as its file name ("notepad.exe"); empty when none or unknown.
std::wstring ClipboardHolderName();
// The text of a refused copy, and on a line of its own the program holding the clipboard when it is known.
std::wstring WithClipboardHolder(const std::wstring& text);
