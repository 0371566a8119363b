#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a comment file as one zlib stream, no terminator: the text in the given code page (the storage uses
// CP_ACP) when it holds every character and its bytes do not begin as a UTF-8 byte order mark, otherwise UTF-8 after
// a byte order mark, so that nothing is lost. Empty when the text cannot be encoded.
std::vector<std::uint8_t> EncodeCommentFile(const std::wstring& comment, unsigned codePage);
// The comment back from a file's bytes: valid UTF-8 after a byte order mark, otherwise the code page (an earlier
// version's text that began as the mark); empty text for a truncated, foreign or oversized stream.
std::wstring DecodeCommentFile(const std::vector<std::uint8_t>& bytes, unsigned codePage);
