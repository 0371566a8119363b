#include <gtest/gtest.h>

#include <cstdint>

#include "PictureHeader.h"
#include "ServiceTestSupport.h"

namespace {
std::string Big32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Little32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A PNG's signature and IHDR chunk (its CRC not checked here), then an empty IEND.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(width) + Big32(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + Big32(0) + Big32(0) + "IEND" + Big32(0xAE426082);
}

// A BMP's file header and a 40-byte Windows header, with one row of pixels.
std::string BmpHeader(std::int32_t width, std::int32_t height) {
    std::string header = "BM" + Little32(58) + Little32(0) + Little32(54) + Little32(40) +
                         Little32(static_cast<std::uint32_t>(width)) + Little32(static_cast<std::uint32_t>(height)) +
                         std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    return header + std::string(4, '\x7f');
}

// A real JPEG whose frame header claims another size: libjpeg reads such a header without complaint.
std::string JpegClaiming(unsigned width, unsigned height) {
    std::string jpeg = MakeJpeg(16, 16);
    size_t frame = jpeg.find("\xFF\xC0");
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width);
    return jpeg;
}
} // namespace

TEST(PictureHeader, DeclaredSizesAreReadFromEachFormatsHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        unsigned width, height;
        PictureType type;
    } cases[] = {
        {"a JPEG", MakeJpeg(40, 30), true, 40, 30, PictureType::Jpeg},
        {"a JPEG claiming more", JpegClaiming(16384, 16384), true, 16384, 16384, PictureType::Jpeg},
        {"a PNG", PngHeader(300, 200), true, 300, 200, PictureType::Png},
        {"a BMP", BmpHeader(7, 5), true, 7, 5, PictureType::Bmp},
        {"a BMP stored top down", BmpHeader(7, -5), true, 7, 5, PictureType::Bmp},
        {"a PNG of no width", PngHeader(0, 200), false, 0, 0, PictureType::Jpeg},
        {"a PNG cut in its header", PngHeader(300, 200).substr(0, 20), false, 0, 0, PictureType::Jpeg},
        {"a BMP with an unknown header", "BM" + std::string(12, '\0') + Little32(17) + std::string(40, '\1'), false, 0,
         0, PictureType::Jpeg},
        {"text", "not a picture", false, 0, 0, PictureType::Jpeg},
    };
    for (const Case& c : cases) {
        PictureInfo info;
        EXPECT_EQ(ReadPictureHeader(c.bytes, info), c.ok) << c.what;
        EXPECT_EQ(info.width, c.width) << c.what;
        EXPECT_EQ(info.height, c.height) << c.what;
        EXPECT_EQ(info.type, c.type) << c.what;
    }
}

TEST(Upload, PicturesAreMeasuredByTheirHeaderAndServedAsTheirType) {
    TestService service;
    struct Case {
        const char* what;
        std::string bytes;
        const char* code; // empty: accepted
        const char* type;
    } cases[] = {
        {"a small JPEG claiming 16384 x 16384", JpegClaiming(16384, 16384), "image_too_large", ""},
        {"a JPEG claiming 20000 x 10", JpegClaiming(20000, 10), "image_too_large", ""},
        {"a PNG claiming 10000 x 6000", PngHeader(10000, 6000), "image_too_large", ""},
        {"a broken PNG", PngHeader(0, 1), "not_jpeg", ""},
        {"a JPEG of 8000 x 6000 by its header", JpegClaiming(8000, 6000), "", "image/jpeg"},
        {"a PNG", PngHeader(30, 20), "", "image/png"},
        {"a BMP", BmpHeader(7, 5), "", "image/bmp"},
    };
    for (const Case& c : cases) {
        Json reply = service.PostJson("/upload/", UploadForm(kUser, kKey, c.bytes));
        EXPECT_EQ(ErrorCode(reply), c.code) << c.what << ": " << reply.dump();
        if (*c.code)
            continue;
        std::string id = reply["success"].value("image_id", "");
        auto image = service.Client()->Get(("/image/" + id + ".jpg").c_str());
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->get_header_value("Content-Type"), c.type) << c.what;
        EXPECT_TRUE(image->body == c.bytes) << c.what;
    }
    EXPECT_EQ(service.StoredPictures(), 3u);
}
