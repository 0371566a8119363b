#include "history/CommentFile.h"

#include <windows.h>

#include <climits>

#include "history/CommentCodec.h"

std::vector<std::uint8_t> EncodeCommentFile(const std::wstring& comment, unsigned codePage) {
    std::string bytes;
    if (!comment.empty()) {
        if (comment.size() > INT_MAX / 4)
            return {};
        const int length = static_cast<int>(comment.size());
        int size = WideCharToMultiByte(codePage, 0, comment.data(), length, nullptr, 0, nullptr, nullptr);
        if (size <= 0)
            return {};
        bytes.resize(static_cast<size_t>(size));
        if (WideCharToMultiByte(codePage, 0, comment.data(), length, bytes.data(), size, nullptr, nullptr) != size)
            return {};
    }
    return CompressComment(bytes);
}

std::wstring DecodeCommentFile(const std::vector<std::uint8_t>& bytes, unsigned codePage) {
    std::optional<std::string> text = InflateComment(bytes.data(), bytes.size());
    if (!text || text->empty())
        return {};
    const int length = static_cast<int>(text->size()); // bounded by the inflate limit
    int size = MultiByteToWideChar(codePage, 0, text->data(), length, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring comment(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(codePage, 0, text->data(), length, comment.data(), size) != size)
        return {};
    return comment;
}
