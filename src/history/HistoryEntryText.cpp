#include "history/HistoryEntryText.h"

namespace {
constexpr size_t kCommentDisplayLimit = 25;
constexpr size_t kShortenedLength = 22;
} // namespace

std::wstring ShortenComment(const std::wstring& comment) {
    if (comment.size() <= kCommentDisplayLimit)
        return comment;
    return comment.substr(0, kShortenedLength) + L"...";
}
