#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a comment file: the text in the given code page (the storage uses CP_ACP), no byte order mark, no
// terminator, as one zlib stream. Characters the code page lacks are lost. Empty when the text cannot be encoded.
std::vector<std::uint8_t> EncodeCommentFile(const std::wstring& comment, unsigned codePage);
// The comment back from a file's bytes; empty text for a truncated, foreign or oversized stream.
std::wstring DecodeCommentFile(const std::vector<std::uint8_t>& bytes, unsigned codePage);
