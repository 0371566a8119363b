#pragma once
// Texts of a history entry. Portable.
#include <string>

// The comment as an entry shows it: whole up to 25 characters, otherwise its first 22 and "...".
std::wstring ShortenComment(const std::wstring& comment);

// The text of the comment dialog as the comment sent: its lines (split at a line feed, a carriage return or both),
// each followed by a carriage return and a line feed. An empty text has no lines and stays empty.
std::wstring JoinCommentLines(const std::wstring& text);
