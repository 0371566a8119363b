#pragma once
#include <string>

// The online help page: the service's base address + "/help/?" + the identity text. The identity text comes from
// the registry, so anything in it that is not plain in a query (blanks, quotes, '#', non-ASCII) is percent-encoded
// as UTF-8; the separators '=' and '&' stay as they are.
std::wstring BuildHelpAddress(const std::wstring& siteUrl, const std::wstring& userString);

// True when any parameter, in upper case, contains "-INSTALL" (also inside a longer one such as "/x-INSTALLED").
bool HasInstallParameter(const std::wstring* parameters, int count);
