#include "history/ImageId.h"

bool IsSafeImageId(const std::wstring& imageId) {
    if (imageId.empty() || imageId.size() > 64)
        return false;
    for (wchar_t c : imageId) {
        const bool safe =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        if (!safe)
            return false;
    }
    return true;
}
