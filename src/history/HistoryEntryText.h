#pragma once
// Texts of a history entry. Portable.
#include <string>

// The comment as an entry shows it: whole up to 25 characters, otherwise its first 22 and "...".
std::wstring ShortenComment(const std::wstring& comment);
