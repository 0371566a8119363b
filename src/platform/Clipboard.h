#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

// A hidden message-only window of this process that owns what it puts on the clipboard: opened without an owner,
// EmptyClipboard would leave the clipboard ownerless and Windows may then refuse SetClipboardData.
// Made on first use by the calling thread, which must be the GUI thread.
HWND ClipboardOwnerWindow();

// Empties the clipboard and places one format, taking a copy of the bytes. False when the clipboard is held by
// another program or memory is short.
[[nodiscard]] bool PlaceOnClipboard(UINT format, const void* data, std::size_t size);
