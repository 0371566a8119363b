#pragma once
#include <string>

// A reply's text in the character set its Content-Type declares (`charset=` of the header, any case, quoted or
// not): windows-1251 (also "cp1251"), ISO-8859-1 (also "latin1") and UTF-8; no declaration, or one of another set,
// reads as UTF-8. Broken input never fails (FromUtf8's rule).
std::wstring ReplyText(const std::string& body, const std::string& contentType);
