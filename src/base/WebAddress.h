#pragma once
#include <string>

// True for an absolute http or https address with a host and nothing that a shell could take for something else
// (no blanks, quotes or control characters). Letter case of the scheme does not matter.
bool IsWebAddress(const std::wstring& address);
