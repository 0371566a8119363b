#include "history/HistoryKeyName.h"

#include <cstdint>
#include <cstring>

static_assert(sizeof(double) == sizeof(std::int64_t), "the key name takes the eight bytes of a double");

std::wstring UploadTimeToKeyName(double uploadTime) {
    std::int64_t bits = 0;
    std::memcpy(&bits, &uploadTime, sizeof bits);
    return std::to_wstring(bits);
}
