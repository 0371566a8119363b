#include "service/ParamExtracter.h"

int GetParam(const std::wstring& name, const NameValueList* list, std::wstring& value) {
    if (!list || name.empty())
        return 2;
    const std::wstring* found = list->Find(name);
    if (!found)
        return 1;
    value = *found;
    return 0;
}
