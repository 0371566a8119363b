#pragma once
#include <windows.h>

#include <string>

// The system's text for a Win32 error code in the user's language, without its line break; "Ошибка N" when the
// system has none.
std::wstring SystemErrorText(DWORD error);
