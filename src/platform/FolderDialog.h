#pragma once
#include <windows.h>

#include <string>

// The system's folder picker with this title. The chosen folder, or empty when the user chose none.
std::wstring PickFolder(HWND owner, const std::wstring& title);
