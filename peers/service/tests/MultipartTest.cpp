#include <gtest/gtest.h>

#include "Multipart.h"

namespace {
const std::string kB = "XyZ";

std::string Part(const std::string& headers, const std::string& content) {
    return "--" + kB + "\r\n" + headers + "\r\n\r\n" + content + "\r\n";
}
const std::string kEnd = "--" + kB + "--\r\n";
const std::string kNamed = "Content-Disposition: form-data; name=\"a\"";
} // namespace

TEST(Multipart, ReadsEveryPartKindTheClientSends) {
    // Near misses of the delimiter and a NUL byte stay content.
    std::string binary = std::string("\xFF\xD8\r\n--XyY\r\n--Xy\r\n-") + std::string(1, '\0') + "--XyZ\xFF\xD9";
    std::string body = "preamble\r\n" +
                       Part("Content-Disposition: form-data; name=\"UserID\"\r\nContent-Type: text/plain\r\n"
                            "Content-Transfer-Encoding: quoted-printable",
                            "a=3Db=\r\nc") +
                       Part("content-disposition: FORM-DATA; name=history\r\nContent-Type: application/json; "
                            "charset=utf-8\r\nContent-Transfer-Encoding: binary",
                            "{\"user\":{\"id\":\"U\"}}") +
                       Part("Content-Disposition: form-data; name=\"img\"; filename=\"C:\\\\x \\\"y\\\".jpg\"; "
                            "filename*=UTF-8''%D0%A1.jpg\r\nContent-Type: image/jpeg",
                            binary) +
                       Part("Content-Disposition: form-data; name=\"empty\"", "") + kEnd + "epilogue";
    std::vector<MultipartPart> parts;
    std::string error;
    ASSERT_TRUE(ParseMultipart(body, kB, MultipartLimits{}, parts, error)) << error;
    ASSERT_EQ(parts.size(), 4u);

    EXPECT_EQ(parts[0].name, "UserID");
    EXPECT_EQ(parts[0].content, "a=bc");
    EXPECT_EQ(parts[0].contentType, "text/plain");
    EXPECT_EQ(parts[0].transferEncoding, "quoted-printable");
    EXPECT_FALSE(parts[0].isFile);

    EXPECT_EQ(parts[1].name, "history");
    EXPECT_EQ(parts[1].content, "{\"user\":{\"id\":\"U\"}}");
    EXPECT_EQ(parts[1].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(parts[1].transferEncoding, "binary");

    EXPECT_EQ(parts[2].name, "img");
    EXPECT_TRUE(parts[2].isFile);
    EXPECT_EQ(parts[2].fileName, "\xD0\xA1.jpg"); // filename* wins over filename
    EXPECT_EQ(parts[2].content, binary);

    EXPECT_EQ(parts[3].content, "");
    EXPECT_EQ(FindPart(parts, "img"), &parts[2]);
    EXPECT_EQ(FindPart(parts, "IMG"), nullptr);
}

TEST(Multipart, RefusesMalformedBodies) {
    struct Case {
        const char* what;
        std::string body;
        const char* error;
    } cases[] = {
        {"no delimiter at all", "just text", "no opening boundary"},
        {"no closing delimiter", "--" + kB + "\r\n" + kNamed + "\r\n\r\nvalue", "before the closing boundary"},
        {"LF line ends", "--" + kB + "\n" + kNamed + "\n\nv\n" + kEnd, "CRLF"},
        {"no disposition", Part("Content-Type: text/plain", "v") + kEnd, "without Content-Disposition"},
        {"no headers", "--" + kB + "\r\n\r\nv\r\n" + kEnd, "without Content-Disposition"},
        {"not form-data", Part("Content-Disposition: attachment; name=\"a\"", "v") + kEnd, "not form-data"},
        {"no name", Part("Content-Disposition: form-data; filename=\"a\"", "v") + kEnd, "without a name"},
        {"unclosed quote", Part("Content-Disposition: form-data; name=\"a", "v") + kEnd, "unreadable"},
        {"name twice", Part(kNamed, "1") + Part(kNamed, "2") + kEnd, "appears twice"},
        {"disposition twice", Part(kNamed + "; filename=\"f.jpg\"\r\n" + kNamed, "v") + kEnd,
         "Content-Disposition twice"},
        {"base64", Part(kNamed + "\r\nContent-Transfer-Encoding: base64", "dg==") + kEnd, "unsupported"},
        {"broken quoted-printable", Part(kNamed + "\r\nContent-Transfer-Encoding: quoted-printable", "a=Zq") + kEnd,
         "quoted-printable"},
        {"folded header", Part(kNamed + "\r\n  continued", "v") + kEnd, "folded"},
        {"header without colon", Part(kNamed + "\r\nnonsense", "v") + kEnd, "without a name"},
        {"delimiter glued to the blank line", "--" + kB + "\r\n" + kNamed + "\r\n\r\n--" + kB + "--\r\n",
         "before the closing boundary"},
        {"too many parts",
         Part("Content-Disposition: form-data; name=\"1\"", "") +
             Part("Content-Disposition: form-data; name=\"2\"", "") +
             Part("Content-Disposition: form-data; name=\"3\"", "") + kEnd,
         "more than 2 parts"},
        {"headers too long", Part(kNamed + "\r\nX-Pad: " + std::string(300, 'p'), "v") + kEnd, "too long"},
    };
    MultipartLimits limits;
    limits.maxParts = 2;
    limits.maxHeaderBytes = 256;
    for (const Case& c : cases) {
        std::vector<MultipartPart> parts;
        std::string error;
        EXPECT_FALSE(ParseMultipart(c.body, kB, limits, parts, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Multipart, BoundaryComesFromAFormDataContentTypeOnly) {
    struct Case {
        const char* contentType;
        const char* boundary;
    } cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data;boundary=\"a b;c\"", "a b;c"},
        {"multipart/form-data; charset=utf-8; BOUNDARY=x", "x"},
        {"multipart/mixed; boundary=abc", ""},
        {"multipart/form-data", ""},
        {"application/json", ""},
        {"multipart/form-data; boundary=\"unclosed", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultipartBoundary(c.contentType), c.boundary) << c.contentType;
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'b')), "");
}
