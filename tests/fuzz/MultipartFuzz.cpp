// The reference service's multipart/form-data reader over any Content-Type and body: what it accepts keeps to its
// rules (at most the limit of parts, named, no name twice, a known transfer encoding), a tighter limit never accepts
// more, and the accepted parts written again by the client's own body builder read back the same.
// Input: the Content-Type value, a LF, then the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "Multipart.h"
#include "service/FormData.h"

namespace {
bool SameParts(const std::vector<MultipartPart>& a, const std::vector<MultipartPart>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MultipartPart& x, const MultipartPart& y) {
        return x.name == y.name && x.isFile == y.isFile && x.fileName == y.fileName && x.content == y.content;
    });
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Only what a header line can carry goes through the builder unchanged.
bool Rebuildable(const MultipartPart& part) {
    return !HasLineBreak(part.name) && !HasLineBreak(part.fileName) && !HasLineBreak(part.contentType);
}

void CheckRebuilt(const std::vector<MultipartPart>& parts) {
    FormDataBody body;
    for (const MultipartPart& part : parts) {
        if (!Rebuildable(part))
            return;
        if (part.isFile)
            body.AddFile(part.name, part.fileName, part.contentType, part.content);
        else
            body.AddField(part.name, part.content);
    }
    const FormDataBody::Built built = body.Build();
    std::vector<MultipartPart> again;
    std::string error;
    FUZZ_CHECK(ParseMultipart(built.body, MultipartBoundary(built.contentType), MultipartLimits{}, again, error));
    FUZZ_CHECK(SameParts(again, parts));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string::npos)
        return 0;
    const std::string boundary = MultipartBoundary(input.substr(0, lineEnd));
    FUZZ_CHECK(boundary.size() <= 70);
    if (boundary.empty())
        return 0;
    const std::string body = input.substr(lineEnd + 1);

    const MultipartLimits limits;
    std::vector<MultipartPart> parts;
    std::string error;
    const bool read = ParseMultipart(body, boundary, limits, parts, error);
    FUZZ_CHECK(read == error.empty());
    const MultipartLimits tight{2, 64};
    std::vector<MultipartPart> tightParts;
    if (ParseMultipart(body, boundary, tight, tightParts, error))
        FUZZ_CHECK(read && SameParts(tightParts, parts));
    if (!read)
        return 0;
    FUZZ_CHECK(parts.size() <= limits.maxParts);
    for (const MultipartPart& part : parts) {
        FUZZ_CHECK(!part.name.empty() && FindPart(parts, part.name) == &part);
        const std::string& e = part.transferEncoding;
        FUZZ_CHECK(e.empty() || e == "7bit" || e == "8bit" || e == "binary" || e == "quoted-printable");
        FUZZ_CHECK(part.isFile || part.fileName.empty());
        // Only quoted-printable changes the content, and only ever shortens it.
        if (e == "quoted-printable")
            FUZZ_CHECK(part.content.size() <= body.size());
        else
            FUZZ_CHECK(body.find(part.content) != std::string::npos);
    }
    CheckRebuilt(parts);
    return 0;
}
