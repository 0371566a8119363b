#pragma once
// What the recogniser read, as it goes on the clipboard: its lines in order, each trimmed, words one space apart,
// no empty lines; lines end with CR LF as Windows text does.
#include <string>

std::wstring ClipboardTextOf(const std::wstring& recognised);
// Reading Russian and English at once, the recogniser may take a letter for its look-alike of the other script
// ("Enter" with a Cyrillic "Е"). A word with letters of one script only keeps that script throughout; a word made of
// look-alikes alone takes the script most of its line's other words have. Lines are separated by '\n'.
std::wstring WithConsistentScripts(const std::wstring& text);
// The first line, for the balloon.
std::wstring FirstLineOf(const std::wstring& text);
