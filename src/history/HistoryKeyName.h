#pragma once
#include <string>

// The entry key's name: the eight bytes of the upload time read as a signed 64-bit integer, in decimal. From 1.0 on
// every name has 19 digits, so the registry's order of names is the order of the uploads. 41600.5 gives
// 4675950342767116288.
std::wstring UploadTimeToKeyName(double uploadTime);
