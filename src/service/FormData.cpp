#include "service/FormData.h"

#include <utility>

namespace {
const char kBoundaryBase[] = "GlimmetFormBoundary7d1f3c";

// A quoted-string parameter value: the quote and the backslash escaped; line breaks cannot occur in a header.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Disposition(const std::string& name) {
    return "Content-Disposition: form-data; name=" + Quoted(name);
}
} // namespace

std::string EncodeQuotedPrintable(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool last = i + 1 == bytes.size();
        std::string piece;
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece = static_cast<char>(c);
        } else {
            piece = {'=', hex[c >> 4], hex[c & 15]};
        }
        // A soft break ("=" CRLF) leaves room for the piece within 76 characters, counting the "=" itself.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    }
    return out;
}

void FormDataBody::AddField(const std::string& name, const std::string& value) {
    parts_.push_back({Disposition(name) + "\r\nContent-Type: text/plain\r\n"
                                          "Content-Transfer-Encoding: quoted-printable\r\n",
                      EncodeQuotedPrintable(value)});
}

void FormDataBody::AddJson(const std::string& name, const std::string& json) {
    parts_.push_back({Disposition(name) + "\r\nContent-Type: application/json; charset=utf-8\r\n"
                                          "Content-Transfer-Encoding: binary\r\n",
                      json});
}

void FormDataBody::AddFile(const std::string& name, const std::string& fileName, const std::string& contentType,
                           const std::string& bytes) {
    parts_.push_back({Disposition(name) + "; filename=" + Quoted(fileName) + "\r\nContent-Type: " + contentType +
                          "\r\nContent-Transfer-Encoding: binary\r\n",
                      std::string(), &bytes});
}

std::string FormDataBody::Boundary() const {
    std::string boundary = kBoundaryBase;
    for (;;) {
        bool clash = false;
        for (const Part& part : parts_)
            clash = clash || part.Content().find(boundary) != std::string::npos;
        if (!clash)
            return boundary;
        boundary += 'x';
    }
}

FormDataBody::Built FormDataBody::Build() const {
    const std::string boundary = Boundary();
    size_t size = boundary.size() + 8;
    for (const Part& part : parts_)
        size += boundary.size() + part.headers.size() + part.Content().size() + 8;
    std::string body;
    body.reserve(size);
    for (const Part& part : parts_) {
        body += "--" + boundary + "\r\n";
        body += part.headers;
        body += "\r\n";
        body += part.Content();
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}
