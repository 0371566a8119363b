// The five requests on the wire: addresses, transport settings, and bodies read back by the reference service's own
// multipart parser, part by part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServiceWire.h"
#include "base/Utf8.h"
#include "history/ImageId.h"
#include "service/ServiceRequests.h"

namespace {
using servicewire::Describe;
using servicewire::Field;
using servicewire::JsonPart;
using servicewire::Parse;
using servicewire::Seen;

TEST(ServiceRequests, EndpointsAndTransportSettingsFollowTheTable) {
    ServiceEndpoints e(L"http://127.0.0.1:8765");
    EXPECT_EQ(e.upload, L"http://127.0.0.1:8765/upload/");
    EXPECT_EQ(e.setComment, L"http://127.0.0.1:8765/upload/setcomment/");
    EXPECT_EQ(e.deleteImage, L"http://127.0.0.1:8765/upload/delete/");
    EXPECT_EQ(e.historyCheck, L"http://127.0.0.1:8765/upload/history/");
    EXPECT_EQ(e.editLink, L"http://127.0.0.1:8765/edit/get/");

    struct {
        ServiceRequest request;
        int attempts;
        unsigned connect, read;
    } table[] = {{ServiceRequest::Upload, 3, 2000, 5000},
                 {ServiceRequest::HistoryCheck, 3, 3000, 5000},
                 {ServiceRequest::Delete, 3, 3000, 5000},
                 {ServiceRequest::SetComment, 3, 3000, 5000},
                 {ServiceRequest::EditLink, 5, 3000, 5000}};
    for (const auto& row : table) {
        TransportSettings s = SettingsFor(row.request);
        EXPECT_EQ(s.attempts, row.attempts);
        EXPECT_EQ(s.connectTimeoutMs, row.connect);
        EXPECT_EQ(s.readTimeoutMs, row.read);
    }
}

TEST(ServiceRequests, ServiceUrlOverrideCountsOnlyAsAnHttpOrHttpsAddress) {
    const std::wstring builtIn = L"http://127.0.0.1:8765";
    struct {
        const wchar_t* stored;
        const wchar_t* base;
    } cases[] = {
        {L"", L"http://127.0.0.1:8765"},
        {L"https://img.corp.example", L"https://img.corp.example"},
        {L"HTTP://img.corp.example:8080/shots/", L"HTTP://img.corp.example:8080/shots"},
        {L"http://img.corp.example//", L"http://img.corp.example"},
        {L"ftp://img.corp.example", L"http://127.0.0.1:8765"},
        {L"file:///C:/Windows", L"http://127.0.0.1:8765"},
        {L"img.corp.example", L"http://127.0.0.1:8765"},
        {L"http://", L"http://127.0.0.1:8765"},
        {L"http://a b", L"http://127.0.0.1:8765"},
        {L"\"http://x\" & calc", L"http://127.0.0.1:8765"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseServiceBaseUrl(c.stored, builtIn), c.base) << testing::PrintToString(std::wstring(c.stored));
}

TEST(ServiceRequests, ImageIdsAreShortSafeTokensTakenFromTheLinksLastSegment) {
    for (const wchar_t* id : {L"a", L"Az09-_", L"abcdefghijklmn"})
        EXPECT_TRUE(IsSafeImageId(id)) << testing::PrintToString(std::wstring(id));
    const std::wstring longest(64, L'x');
    EXPECT_TRUE(IsSafeImageId(longest));
    for (const std::wstring& id :
         {std::wstring(), longest + L"x", std::wstring(L"..\\x"), std::wstring(L"a/b"), std::wstring(L"a.b"),
          std::wstring(L"a b"), std::wstring(L"\u0430"), std::wstring(L"a\0b", 3)})
        EXPECT_FALSE(IsSafeImageId(id)) << testing::PrintToString(id);

    EXPECT_EQ(ImageIdFromLink(L"http://h/file/abc"), L"abc");
    EXPECT_EQ(ImageIdFromLink(L"abc"), L"abc");
    EXPECT_EQ(ImageIdFromLink(L"http://h/file/"), L"");
    EXPECT_EQ(FileNameOf(L"C:\\Users\\u\\AppData\\Glimmet\\shot 1.jpg"), L"shot 1.jpg");
    EXPECT_EQ(KeyText(0), L"0");
    EXPECT_EQ(KeyText(2147483646u), L"2147483646");
}

TEST(ServiceRequests, UploadBodyHasTheFieldsThenTheFileWithItsBytesIntact) {
    // Bytes that look like multipart syntax, and the boundary itself, must come through unchanged.
    std::string jpeg = "\xFF\xD8\r\n--\r\n\r\n--GlimmetFormBoundary7d1f3c--\r\n";
    jpeg += std::string("\0\x01\xFF", 3) + "\xFF\xD9";
    const std::wstring name = L"Сохраненное изображение 2026-12-24_5-6-7.89.jpg";
    std::vector<MultipartPart> parts = Parse(UploadBody(L"0123456789ABCDEF", L"2147483646", name, jpeg));
    EXPECT_EQ(Describe(parts), (std::vector<Seen>{Field("UserID", "0123456789ABCDEF"),
                                                  Field("key", "2147483646"),
                                                  Field("format", "json"),
                                                  {"img", true, ToUtf8(name), "image/jpeg", "binary", jpeg}}));
}

TEST(ServiceRequests, DeleteBodyIsLaidOutByteForByte) {
    FormDataBody::Built built = DeleteBody(L"0123456789ABCDEF", L"abc", L"").Build();
    const std::string b = "GlimmetFormBoundary7d1f3c";
    EXPECT_EQ(built.contentType, "multipart/form-data; boundary=" + b);
    auto field = [&](const std::string& name, const std::string& value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name +
               "\"\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + value + "\r\n";
    };
    EXPECT_EQ(built.body, field("UserID", "0123456789ABCDEF") + field("image", "abc") + field("key", "") +
                              field("format", "json") + "--" + b + "--\r\n");
}

TEST(ServiceRequests, EditLinkBodyHasLowerCaseFieldsAndNoFormat) {
    EXPECT_EQ(Describe(Parse(EditLinkBody(L"U", L"P", L"17"))),
              (std::vector<Seen>{Field("user_id", "U"), Field("picture_id", "P"), Field("key", "17")}));
}

TEST(ServiceRequests, HistoryCheckSendsExactlyTheCompactJsonPart) {
    EXPECT_EQ(Describe(Parse(HistoryCheckBody(L"0123456789ABCDEF", {L"A", L"B"}))),
              (std::vector<Seen>{
                  JsonPart("history", R"({"user":{"id":"0123456789ABCDEF"},"image":[{"id":"A"},{"id":"B"}]})")}));
    EXPECT_EQ(HistoryCheckJson(L"", {}), R"({"user":{"id":""},"image":[]})");
}

TEST(ServiceRequests, CommentJsonEscapesWhatJsonNeedsAndKeepsTheMemberOrder) {
    const std::wstring comment = L"Он сказал: \"привет\"\r\nC:\\temp\\x\tтаб\u0001";
    std::vector<MultipartPart> parts = Parse(CommentBody(L"U", L"P", L"K", comment));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Describe(parts)[0], JsonPart("comment", parts[0].content));
    EXPECT_EQ(parts[0].content, ToUtf8(L"{\"user_id\":\"U\",\"picture_id\":\"P\",\"key\":\"K\",\"comment\":"
                                       L"\"Он сказал: \\\"привет\\\"\\r\\nC:\\\\temp\\\\x\\tтаб\\u0001\"}"));
    nlohmann::json read = nlohmann::json::parse(parts[0].content);
    EXPECT_EQ(read.at("comment").get<std::string>(), ToUtf8(comment));
}

TEST(ServiceRequests, PlainFieldsSurviveQuotedPrintableWhateverTheyHold) {
    const std::string values[] = {
        "",
        "a=b==c",
        "trailing space ",
        "tab\tinside and trailing\t",
        std::string(200, 'x'),
        std::string(74, 'y') + "=" + std::string(10, 'z'), // an escape at the soft-break point
        "\r\nline\rbreaks\n",
        std::string("\xD0\x9F\xD1\x80\xD0\xB8\x00\xFF", 8), // bytes beyond ASCII, a NUL
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        const std::string encoded = EncodeQuotedPrintable(value);
        size_t lineStart = 0;
        for (size_t end = encoded.find("\r\n"); end != std::string::npos; end = encoded.find("\r\n", lineStart)) {
            EXPECT_LE(end - lineStart, 76u);
            lineStart = end + 2;
        }
        EXPECT_LE(encoded.size() - lineStart, 76u);
        FormDataBody body;
        body.AddField("f", value);
        std::vector<MultipartPart> parts = Parse(body);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].content, value);
    }
}
} // namespace
