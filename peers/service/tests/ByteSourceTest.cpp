#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "BodySpool.h"
#include "ByteSource.h"
#include "ServiceTestSupport.h"

namespace {
constexpr std::uint64_t kPiece = ByteSource::kPiece;

// The same bytes in memory and, through a spool that holds nothing in memory, in a file.
struct BothSources {
    explicit BothSources(const std::string& bytes) : memory(bytes) {
        BodySpool spool(dir.Path(), 0);
        EXPECT_TRUE(spool.Append(bytes.data(), bytes.size()));
        file = spool.Take();
    }
    TempDir dir;
    ByteSource memory;
    ByteSource file;
};
} // namespace

TEST(ByteSource, FindsAPatternWhereverItLiesAlsoAcrossThePiecesOfAFile) {
    const std::string pattern = "\r\n--XY";
    for (std::uint64_t at : {std::uint64_t{0}, kPiece - pattern.size(), kPiece - 3, kPiece - 1, kPiece, 2 * kPiece + 5,
                             3 * kPiece - pattern.size()}) {
        std::string bytes(3 * kPiece, 'a');
        bytes.replace(at, pattern.size(), pattern);
        BothSources sources(bytes);
        ASSERT_FALSE(sources.file.InMemory());
        for (const ByteSource* source : {&sources.memory, &sources.file}) {
            EXPECT_EQ(source->Find(pattern, 0), at) << at;
            EXPECT_EQ(source->Find(pattern, at), at) << at;
            EXPECT_EQ(source->Find(pattern, at + 1), ByteSource::npos) << at;
            EXPECT_EQ(source->Read(at, pattern.size()), pattern) << at;
            ByteSource slice = source->Slice(at, pattern.size() + 10);
            EXPECT_EQ(slice.ReadAll(), bytes.substr(at, pattern.size() + 10)) << at;
            EXPECT_EQ(slice.Find(pattern, 0), 0u) << at;
        }
    }
}

TEST(ByteSource, ASpooledBodyIsWrittenOutAndComparedWhole) {
    std::string bytes;
    for (std::uint64_t i = 0; i < 2 * kPiece + 17; ++i)
        bytes += static_cast<char>(i * 7 % 251);
    BothSources sources(bytes);
    const std::string path = sources.dir.Path() + "/copy";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(sources.file.WriteTo(fd));
    ::close(fd);
    EXPECT_TRUE(sources.memory.SameAsFile(path));
    EXPECT_TRUE(sources.file.SameAsFile(path));
    std::string other = bytes;
    other[kPiece + 3] ^= 1;
    EXPECT_FALSE(ByteSource(other).SameAsFile(path));
    EXPECT_FALSE(ByteSource(bytes.substr(1)).SameAsFile(path));
}
