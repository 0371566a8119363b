#pragma once
#include <string>
#include <vector>

// A multipart/form-data body, laid out part by part in the order added:
//
//   --BOUNDARY CRLF
//   Content-Disposition: form-data; name="NAME"[; filename="FILE"] CRLF
//   Content-Type: TYPE CRLF
//   Content-Transfer-Encoding: ENCODING CRLF
//   CRLF
//   CONTENT CRLF
//   ...
//   --BOUNDARY-- CRLF
//
// The boundary is fixed text, lengthened until it occurs in no part, so the same parts always give the same bytes.
class FormDataBody {
public:
    // A plain form field: text/plain, quoted-printable.
    void AddField(const std::string& name, const std::string& value);
    // A JSON part: application/json; charset=utf-8, binary.
    void AddJson(const std::string& name, const std::string& json);
    // A file part: the file name (UTF-8) without its folder, binary. The bytes are referred to, not copied (a
    // screenshot is megabytes): they must outlive the last Build.
    void AddFile(const std::string& name, const std::string& fileName, const std::string& contentType,
                 const std::string& bytes);

    struct Built {
        std::string contentType; // the request's header value: multipart/form-data; boundary=BOUNDARY
        std::string body;
    };
    // The boundary is chosen here, so call it after the last part is added.
    Built Build() const;

private:
    std::string Boundary() const;

    struct Part {
        std::string headers;                // the header lines, each ended by CRLF
        std::string content;                // already in its transfer encoding
        const std::string* bytes = nullptr; // instead of `content`: a file's bytes, held by the caller
        const std::string& Content() const { return bytes ? *bytes : content; }
    };
    std::vector<Part> parts_;
};

// RFC 2045 quoted-printable: '=' and bytes outside printable ASCII as =XX, a space or tab before a line end as =XX,
// soft line breaks keeping every line at 76 characters at most.
std::string EncodeQuotedPrintable(const std::string& bytes);
