#include "history/OutboxRoom.h"

#include <algorithm>

#include "base/Utf8.h"

bool OutboxHasRoomFor(const std::vector<OutboxFile>& held, std::uint64_t bytes) {
    if (held.size() + 1 > kOutboxMaxFiles || bytes > kOutboxMaxBytes)
        return false;
    std::uint64_t total = bytes;
    for (const OutboxFile& file : held) {
        total += file.bytes;
        if (total > kOutboxMaxBytes)
            return false;
    }
    return true;
}

void SortOldestFirst(std::vector<OutboxFile>& files) {
    std::sort(files.begin(), files.end(), [](const OutboxFile& a, const OutboxFile& b) {
        return a.writeTime != b.writeTime ? a.writeTime < b.writeTime : a.name < b.name;
    });
}

bool IsOutboxPictureName(const std::wstring& name) {
    const std::wstring extension = L".jpg";
    return name.size() > extension.size() && LowerAscii(name.substr(name.size() - extension.size())) == extension;
}
