#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ByteSource.h"

// One part of a multipart/form-data body, with its content already decoded from its transfer encoding.
struct MultipartPart {
    std::string name;
    bool isFile = false;          // the part carries a file name (possibly empty)
    std::string fileName;         // from filename*= when given, else filename=
    std::string contentType;      // as sent; empty when absent
    std::string transferEncoding; // lower case; empty when absent
    // The decoded content. A file part's is here only when the body was read in memory; `data` always has it.
    std::string content;
    ByteSource data; // file parts only
};

struct MultipartLimits {
    size_t maxParts = 16;
    size_t maxHeaderBytes = 4096; // per part, all header lines together
    // Of a plain field no more is read than this; the first bytes of a longer one stand for it (every field limit of
    // the requests is below it, so each refuses it as before).
    size_t maxFieldBytes = (std::size_t{8} << 20) + 1;
};

// The boundary of a "multipart/form-data" content type, or empty when the type is another one or has none.
std::string MultipartBoundary(const std::string& contentType);

// Reads a whole multipart/form-data body strictly: CRLF line ends, a closing delimiter, a form-data disposition with
// a name on every part, no name twice, transfer encodings 7bit, 8bit, binary or quoted-printable. Returns the parts
// in body order, or false with what is wrong in `error`.
bool ParseMultipart(const ByteSource& body, const std::string& boundary, const MultipartLimits& limits,
                    std::vector<MultipartPart>& parts, std::string& error);

// The first part of that name, or null.
const MultipartPart* FindPart(const std::vector<MultipartPart>& parts, const std::string& name);
