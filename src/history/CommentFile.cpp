#include "history/CommentFile.h"

#include <windows.h>

#include <climits>

#include "history/CommentCodec.h"

namespace {
const char kUtf8Bom[] = "\xEF\xBB\xBF";

// The text in the code page; empty when the system cannot convert it at all.
std::string Narrow(const std::wstring& text, unsigned codePage) {
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr) != size)
        return {};
    return bytes;
}

// The bytes in the code page as text; empty when they do not convert (with `strict`, when any byte is not of it).
std::wstring Widen(const char* bytes, std::size_t count, unsigned codePage, bool strict = false) {
    if (count == 0 || count > INT_MAX)
        return {};
    const int length = static_cast<int>(count);
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring text(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(codePage, flags, bytes, length, text.data(), size) != size)
        return {};
    return text;
}
} // namespace

std::vector<std::uint8_t> EncodeCommentFile(const std::wstring& comment, unsigned codePage) {
    std::string bytes;
    if (!comment.empty()) {
        if (comment.size() > INT_MAX / 4)
            return {};
        bytes = Narrow(comment, codePage);
        // Only a text the code page holds exactly is written in it (a Russian system's files stay as they were);
        // any other, a Cyrillic comment on a Western system say, goes as UTF-8 behind a byte order mark. So does a text
        // whose bytes in the code page begin as that mark ("ï»¿" in 1252), which would read back without it.
        if (bytes.empty() || Widen(bytes.data(), bytes.size(), codePage) != comment ||
            bytes.compare(0, 3, kUtf8Bom) == 0) {
            bytes = Narrow(comment, CP_UTF8);
            if (bytes.empty())
                return {};
            bytes.insert(0, kUtf8Bom);
        }
    }
    return CompressComment(bytes);
}

std::wstring DecodeCommentFile(const std::vector<std::uint8_t>& bytes, unsigned codePage) {
    std::optional<std::string> text = InflateComment(bytes.data(), bytes.size());
    if (!text || text->empty())
        return {};
    // A file of an earlier version may hold such a text in the code page: what is no UTF-8 after the mark is read as
    // that.
    if (text->compare(0, 3, kUtf8Bom) == 0 && text->size() > 3) {
        std::wstring utf8 = Widen(text->data() + 3, text->size() - 3, CP_UTF8, true);
        if (!utf8.empty())
            return utf8;
    }
    return Widen(text->data(), text->size(), codePage);
}
