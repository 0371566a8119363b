#pragma once
#include <windows.h>

#include <string>

// Opens a web address with the shell, but only an http or https one: an address from elsewhere must not start a
// program or open a file. True when the shell took it.
bool OpenWebAddress(HWND owner, const std::wstring& address);
