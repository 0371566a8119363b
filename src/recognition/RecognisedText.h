#pragma once
// What the recogniser read, as it goes on the clipboard: its lines in order, each trimmed, words one space apart,
// no empty lines; lines end with CR LF as Windows text does.
#include <string>

std::wstring ClipboardTextOf(const std::wstring& recognised);
// The first line, for the balloon.
std::wstring FirstLineOf(const std::wstring& text);
