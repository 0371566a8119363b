#pragma once
// A comment file is one zlib stream (RFC 1950, default level) of the comment's bytes. Portable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most a comment file may inflate to; the service takes far shorter comments, so anything longer is foreign.
constexpr std::size_t kCommentInflateLimit = 1 << 20;

std::vector<std::uint8_t> CompressComment(const std::string& bytes);
// The inflated bytes of the first zlib stream in `data` (bytes after its end are ignored). Nothing for a truncated or
// corrupt stream, or one that inflates past `limit`.
std::optional<std::string> InflateComment(const std::uint8_t* data, std::size_t size,
                                          std::size_t limit = kCommentInflateLimit);
