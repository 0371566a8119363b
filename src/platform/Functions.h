#pragma once
#include <string>

// A shell special folder by its CSIDL number, created when missing; empty text when the shell cannot tell.
std::wstring GetSpecialFolderPath(int csidl);
// The FileVersion text of the running executable's version resource; empty when there is none.
std::wstring GetFileVersionString();
// The FileVersion text of any file's version resource; empty when there is none.
std::wstring GetFileVersionStringOf(const std::wstring& path);
// The full path of the running executable, as the system reports it.
std::wstring GetExecutablePath();
