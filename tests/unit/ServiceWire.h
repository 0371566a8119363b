// Reads request bodies back the way the reference service does, with its own multipart parser.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Multipart.h"
#include "service/FormData.h"
#include "service/HttpTransport.h"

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

// The lines of a log that start with the prefix.
inline std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

// What the service does with each POST, in order; past the end the last one repeats. No value: the attempt fails.
using Script = std::vector<std::optional<std::string>>;

// Answers the requests by its script and keeps what was posted. Each post goes into `log` as "post", or as "post
// while busy" while `busy` holds.
class ScriptedTransport : public HttpTransport {
public:
    ScriptedTransport(std::vector<std::string>& log, const bool& busy) : log_(log), busy_(busy) {}
    HttpAttempt Post(const HttpPost& post) override {
        posts.push_back(post);
        log_.push_back(busy_ ? "post while busy" : "post");
        const std::optional<std::string>& step = script[std::min(posts.size(), script.size()) - 1];
        return step ? HttpAttempt{true, *step, replyContentType} : HttpAttempt{false, {}, {}};
    }
    bool Cancelled() const override { return cancelled; }

    // The value of one plain field or JSON part of a recorded post, as the service reads it.
    std::string Part(size_t post, const std::string& name) const {
        for (const MultipartPart& p : Parse(posts.at(post).contentType, *posts.at(post).body))
            if (p.name == name)
                return p.content;
        ADD_FAILURE() << "no part " << name;
        return {};
    }

    Script script{std::nullopt};
    std::string replyContentType = "application/json"; // the Content-Type of every reply
    std::vector<HttpPost> posts;
    bool cancelled = false;

private:
    std::vector<std::string>& log_;
    const bool& busy_;
};

} // namespace servicewire
