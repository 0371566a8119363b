// Reads request bodies back the way the reference service does, with its own multipart parser.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Multipart.h"
#include "service/FormData.h"

namespace servicewire {

inline std::vector<MultipartPart> Parse(const std::string& contentType, const std::string& body) {
    std::vector<MultipartPart> parts;
    std::string error;
    const std::string boundary = MultipartBoundary(contentType);
    EXPECT_FALSE(boundary.empty()) << contentType;
    EXPECT_TRUE(ParseMultipart(body, boundary, MultipartLimits{}, parts, error)) << error;
    return parts;
}

inline std::vector<MultipartPart> Parse(const FormDataBody& body) {
    FormDataBody::Built built = body.Build();
    return Parse(built.contentType, built.body);
}

// A part as the service sees it, for whole-part comparisons.
struct Seen {
    std::string name;
    bool isFile;
    std::string fileName;
    std::string contentType;
    std::string transferEncoding;
    std::string content;
    bool operator==(const Seen& o) const {
        return name == o.name && isFile == o.isFile && fileName == o.fileName && contentType == o.contentType &&
               transferEncoding == o.transferEncoding && content == o.content;
    }
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << "{" << s.name << (s.isFile ? " file " + s.fileName : "") << ", " << s.contentType << ", "
                   << s.transferEncoding << ", " << testing::PrintToString(s.content) << "}";
    }
};

inline std::vector<Seen> Describe(const std::vector<MultipartPart>& parts) {
    std::vector<Seen> seen;
    for (const MultipartPart& p : parts)
        seen.push_back({p.name, p.isFile, p.fileName, p.contentType, p.transferEncoding, p.content});
    return seen;
}

inline Seen Field(const std::string& name, const std::string& value) {
    return {name, false, "", "text/plain", "quoted-printable", value};
}
inline Seen JsonPart(const std::string& name, const std::string& json) {
    return {name, false, "", "application/json; charset=utf-8", "binary", json};
}

} // namespace servicewire
