#include "Multipart.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsTokenChar(char c) {
    if (static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) >= 127)
        return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A header value of the form `type; name=value; name="quoted value"`: the type and its parameters, names in lower
// case. False when the syntax is broken.
struct HeaderValue {
    std::string type;
    std::vector<std::pair<std::string, std::string>> params;

    const std::string* Param(const std::string& name) const {
        for (const auto& p : params)
            if (p.first == name)
                return &p.second;
        return nullptr;
    }
};

bool ParseHeaderValue(std::string_view text, HeaderValue& out) {
    size_t semicolon = text.find(';');
    out.type = Lower(Trim(text.substr(0, semicolon)));
    size_t i = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t nameStart = i;
        while (i < text.size() && IsTokenChar(text[i]))
            ++i;
        std::string name = Lower(text.substr(nameStart, i - nameStart));
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (name.empty() || i >= text.size() || text[i] != '=')
            return false;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= text.size())
                        return false;
                    c = text[i++];
                }
                value += c;
            }
            if (!closed)
                return false;
        } else {
            size_t valueStart = i;
            while (i < text.size() && IsTokenChar(text[i]))
                ++i;
            value = std::string(text.substr(valueStart, i - valueStart));
            if (value.empty())
                return false;
        }
        out.params.emplace_back(std::move(name), std::move(value));
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i < text.size() && text[i++] != ';')
            return false;
    }
    return true;
}

// RFC 5987 `charset'language'percent-encoded`; only UTF-8 (and its ASCII subset) is taken.
bool DecodeExtendedValue(const std::string& text, std::string& out) {
    size_t first = text.find('\'');
    size_t second = first == std::string::npos ? std::string::npos : text.find('\'', first + 1);
    if (second == std::string::npos)
        return false;
    std::string charset = Lower(text.substr(0, first));
    if (charset != "utf-8" && charset != "us-ascii")
        return false;
    out.clear();
    for (size_t i = second + 1; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return false;
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return true;
}

bool DecodeQuotedPrintable(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (text.substr(i + 1, 2) == "\r\n") { // soft line break
            i += 2;
            continue;
        }
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return false;
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return true;
}

bool ParsePartHeaders(std::string_view block, MultipartPart& part, std::string& error) {
    bool haveDisposition = false;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        std::string_view line = block.substr(start, end - start);
        start = end + 2;
        if (line.empty() || line.front() == ' ' || line.front() == '\t') {
            error = "folded or empty header line";
            return false;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            error = "header line without a name";
            return false;
        }
        std::string name = Lower(line.substr(0, colon));
        for (char c : name)
            if (!IsTokenChar(c)) {
                error = "bad header name";
                return false;
            }
        std::string_view value = Trim(line.substr(colon + 1));
        if (name == "content-disposition") {
            // A second one would leave the part with one header's name and the other's file name.
            if (haveDisposition) {
                error = "Content-Disposition twice";
                return false;
            }
            HeaderValue disposition;
            if (!ParseHeaderValue(value, disposition)) {
                error = "unreadable Content-Disposition";
                return false;
            }
            if (disposition.type != "form-data") {
                error = "Content-Disposition is not form-data";
                return false;
            }
            const std::string* partName = disposition.Param("name");
            if (!partName || partName->empty()) {
                error = "part without a name";
                return false;
            }
            part.name = *partName;
            const std::string* extended = disposition.Param("filename*");
            const std::string* plain = disposition.Param("filename");
            part.isFile = extended || plain;
            if (extended) {
                if (!DecodeExtendedValue(*extended, part.fileName)) {
                    error = "bad filename*";
                    return false;
                }
            } else if (plain) {
                part.fileName = *plain;
            }
            haveDisposition = true;
        } else if (name == "content-type") {
            part.contentType = std::string(value);
        } else if (name == "content-transfer-encoding") {
            part.transferEncoding = Lower(value);
        }
    }
    if (!haveDisposition) {
        error = "part without Content-Disposition";
        return false;
    }
    return true;
}

bool DecodeContent(const ByteSource& raw, const MultipartLimits& limits, MultipartPart& part, std::string& error) {
    const std::string& encoding = part.transferEncoding;
    bool identity = encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
    if (identity && part.isFile) {
        part.data = raw;
        if (raw.InMemory())
            part.content = raw.ReadAll();
        return true;
    }
    if (identity) {
        part.content = raw.Read(0, part.isFile ? raw.Size() : limits.maxFieldBytes);
        return true;
    }
    if (encoding == "quoted-printable") {
        if (DecodeQuotedPrintable(raw.ReadAll(), part.content)) {
            if (part.isFile)
                part.data = ByteSource::Owning(part.content);
            return true;
        }
        error = "broken quoted-printable content in part \"" + part.name + "\"";
        return false;
    }
    error = "unsupported transfer encoding \"" + encoding + "\"";
    return false;
}
} // namespace

std::string MultipartBoundary(const std::string& contentType) {
    HeaderValue value;
    if (!ParseHeaderValue(contentType, value) || value.type != "multipart/form-data")
        return {};
    const std::string* boundary = value.Param("boundary");
    if (!boundary || boundary->size() > 70)
        return {};
    return *boundary;
}

bool ParseMultipart(const ByteSource& body, const std::string& boundary, const MultipartLimits& limits,
                    std::vector<MultipartPart>& parts, std::string& error) {
    parts.clear();
    if (boundary.empty()) {
        error = "no boundary";
        return false;
    }
    const std::string delimiter = "--" + boundary;
    const std::string nextDelimiter = "\r\n" + delimiter;
    auto at = [&](std::uint64_t from, std::size_t count) { return body.Read(from, count); };

    // The first delimiter starts the body or follows a preamble line.
    std::uint64_t pos = at(0, delimiter.size()) == delimiter ? 0 : body.Find(nextDelimiter, 0);
    if (pos == ByteSource::npos) {
        error = "no opening boundary";
        return false;
    }
    if (pos != 0)
        pos += 2;
    for (;;) {
        std::uint64_t after = pos + delimiter.size();
        if (at(after, 2) == "--")
            return true; // the closing delimiter; what follows is epilogue
        for (std::string c = at(after, 1); c == " " || c == "\t"; c = at(after, 1))
            ++after;
        if (at(after, 2) != "\r\n") {
            error = "boundary line not ended by CRLF";
            return false;
        }
        if (parts.size() == limits.maxParts) {
            error = "more than " + std::to_string(limits.maxParts) + " parts";
            return false;
        }
        std::uint64_t headersStart = after + 2;
        if (at(headersStart, 2) == "\r\n") {
            error = "part without Content-Disposition";
            return false;
        }
        // Headers longer than the limit are refused; a blank line is looked for past it only to tell why.
        std::string headerWindow = at(headersStart, limits.maxHeaderBytes + 4);
        std::size_t blank = headerWindow.find("\r\n\r\n");
        std::uint64_t headersEnd =
            blank != std::string::npos ? headersStart + blank : body.Find("\r\n\r\n", headersStart);
        if (headersEnd == ByteSource::npos || headersEnd - headersStart > limits.maxHeaderBytes) {
            error = headersEnd == ByteSource::npos ? "part headers not ended" : "part headers too long";
            return false;
        }
        std::uint64_t contentStart = headersEnd + 4;
        // Searching from the header end also catches a delimiter glued to the blank line.
        std::uint64_t contentEnd = body.Find(nextDelimiter, headersEnd);
        if (contentEnd == ByteSource::npos || contentEnd < contentStart) {
            error = "body ends before the closing boundary";
            return false;
        }
        MultipartPart part;
        if (!ParsePartHeaders(headerWindow.substr(0, static_cast<std::size_t>(headersEnd - headersStart)), part, error))
            return false;
        if (FindPart(parts, part.name)) {
            error = "part \"" + part.name + "\" appears twice";
            return false;
        }
        if (!DecodeContent(body.Slice(contentStart, contentEnd - contentStart), limits, part, error))
            return false;
        parts.push_back(std::move(part));
        pos = contentEnd + 2;
    }
}

const MultipartPart* FindPart(const std::vector<MultipartPart>& parts, const std::string& name) {
    for (const MultipartPart& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}
