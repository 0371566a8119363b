#pragma once
#include <string>

// Puts the text on the clipboard as Unicode text.
[[nodiscard]] bool CopyTextToClipboard(const std::wstring& text);
// Puts a link on the clipboard and has the main window tell the user; a warning box when the clipboard refuses.
void CopyLinkToClipboard(const std::wstring& link);
// A message box, unless a dialog with this caption is already open: that one comes to the front and -1 is returned.
int ShowSingleMessageBox(const std::wstring& text, const std::wstring& caption, unsigned type);
// A warning box about the service: no owner, task-modal, brought to the foreground.
void ShowServiceWarning(const std::wstring& caption, const std::wstring& text);
