#pragma once
#include <string>

// UTF-8 on the wire, UTF-16 (or UTF-32 where wchar_t is 32 bits wide) inside the program. Broken input never
// fails: an invalid byte sequence or a lone surrogate becomes U+FFFD.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// Texts known to be ASCII (class names, header names, the product name), one character for one byte.
std::wstring WidenAscii(const std::string& ascii);
std::string NarrowAscii(const std::wstring& ascii);
// A-Z as a-z, every other character as it is: how names that the file system matches without letter case compare.
std::wstring LowerAscii(std::wstring text);
