#pragma once
#include <windows.h>

#include <optional>
#include <string>

// A modal dialog with a caption, a box for several lines of text, and the two buttons. The text as the user left it,
// or nothing when the dialog was cancelled or closed.
std::optional<std::wstring> ShowTextDialog(HWND owner, const std::wstring& caption, const std::wstring& text,
                                           const std::wstring& okText, const std::wstring& cancelText);
// True while a text dialog's modal loop runs.
bool IsTextDialogOpen();
// Ends the open text dialog as cancelled; its loop returns once the caller's handler has returned.
void CancelTextDialog();

// Control id of the text box, for the tests that drive the dialog.
constexpr int kTextDialogEditId = 1001;
