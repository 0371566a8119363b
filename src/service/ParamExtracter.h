#pragma once
#include <string>

#include "service/JsonParser.h"

// Looks a name up in a name/value list, ignoring letter case. 0: found, `value` receives it (never empty);
// 1: no entry of that name, `value` is left as it was; 2: no list or an empty name. Callers test for 0.
int GetParam(const std::wstring& name, const NameValueList* list, std::wstring& value);
