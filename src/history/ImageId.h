#pragma once
#include <string>

// An image id names the history's files and registry entries: 1 to 64 ASCII letters, digits, '-' and '_'.
bool IsSafeImageId(const std::wstring& imageId);
