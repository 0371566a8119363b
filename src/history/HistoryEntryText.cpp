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

std::wstring JoinCommentLines(const std::wstring& text) {
    std::wstring joined;
    joined.reserve(text.size() + 2);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        joined.append(text, start, end - start).append(L"\r\n");
        // CR LF is one line break, a lone CR or LF another.
        start = end + (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n' ? 2 : 1);
    }
    return joined;
}
