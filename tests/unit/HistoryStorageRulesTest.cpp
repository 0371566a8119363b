// The portable rules under the history storage: entry key names, the earlier format, comment file streams.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "history/CommentCodec.h"
#include "history/HistoryKeyName.h"
#include "base/Utf8.h"
#include "history/ImageId.h"
#include "history/OldHistoryFormat.h"
#include "history/OutboxRoom.h"

TEST(HistoryKeyName, IsTheDecimalOfTheTimesEightBytes) {
    struct Case {
        double time;
        const wchar_t* name;
    };
    const Case cases[] = {
        {41600.5, L"4675950342767116288"},
        {1.0, L"4607182418800017408"},
        {0.0, L"0"},
        {-1.0, L"-4616189618054758400"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UploadTimeToKeyName(c.time), c.name) << c.time;
    EXPECT_NE(UploadTimeToKeyName(41600.50000001), UploadTimeToKeyName(41600.5));
}

TEST(HistoryKeyName, NamesSortLikeTheTimesFromDayOneOn) {
    // One millisecond apart, a day apart, decades apart: the registry's text order must be the upload order.
    const double times[] = {1.0, 2.0, 41600.5, 41600.5 + 1.0 / 86400000, 41601.0, 73050.999};
    std::vector<std::wstring> names;
    for (double time : times) {
        names.push_back(UploadTimeToKeyName(time));
        EXPECT_EQ(names.back().size(), 19u) << time;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(OldHistoryFormat, ParsesBothSeparatorsAndMatchesNamesWithoutCase) {
    struct Case {
        const wchar_t* data;
        wchar_t localeSeparator;
        const wchar_t* imageId;
        double time;
    };
    const Case cases[] = {
        {L"url=abc|dateTime=41600,5", L'.', L"abc", 41600.5},
        {L"url=abc|dateTime=41600.5", L'.', L"abc", 41600.5},
        {L"url=abc|dateTime=41600.5", L',', L"abc", 41600.5},
        {L"url=abc|dateTime=41600,5", L',', L"abc", 41600.5},
        {L"URL=abc|DATETIME=41600.25", L'.', L"abc", 41600.25},
        {L"dateTime=41600|other=1|url=a=b", L'.', L"a=b", 41600},
        {L"url=first|url=second|dateTime=2", L'.', L"first", 2},
        {L"dateTime= -3.5E1 ", L'.', L"", -35},
        {L"junk|dateTime=.5|", L',', L"", 0.5},
    };
    for (const Case& c : cases) {
        std::optional<OldHistoryRecord> record = ParseOldHistoryValue(c.data, c.localeSeparator);
        ASSERT_TRUE(record) << std::string(c.data, c.data + wcslen(c.data));
        EXPECT_EQ(record->imageId, c.imageId);
        EXPECT_EQ(record->uploadTime, c.time);
    }
}

TEST(OldHistoryFormat, RejectsTimesThatDoNotParse) {
    const wchar_t* cases[] = {
        L"url=abc",                  // no dateTime at all
        L"url=abc|dateTime=",        // empty
        L"url=abc|dateTime=abc",     // not a number
        L"url=abc|dateTime=1.234,5", // both separators: still two after the replacement
        L"url=abc|dateTime=41600.5x",
        L"url=abc|dateTime=1e400", // overflows
        L"url=abc|dateTime=1e",
        L"url=abc|dateTime=.",
        L"url=abc|datetime41600.5",
    };
    for (const wchar_t* data : cases)
        EXPECT_FALSE(ParseOldHistoryValue(data, L'.')) << std::string(data, data + wcslen(data));
}

namespace {
std::vector<std::uint8_t> Compressed(const std::string& text) {
    return CompressComment(text);
}

std::optional<std::string> Inflated(const std::vector<std::uint8_t>& bytes, std::size_t limit = kCommentInflateLimit) {
    return InflateComment(bytes.data(), bytes.size(), limit);
}
} // namespace

TEST(CommentCodec, WritesAStandardZlibStream) {
    std::vector<std::uint8_t> file = Compressed("abc");
    ASSERT_GE(file.size(), 6u);
    // Default level header, then the Adler-32 of "abc" big-endian: any zlib inflater reads it.
    EXPECT_EQ(file[0], 0x78);
    EXPECT_EQ(file[1], 0x9C);
    EXPECT_EQ(std::vector<std::uint8_t>(file.end() - 4, file.end()),
              (std::vector<std::uint8_t>{0x02, 0x4D, 0x01, 0x27}));
    unsigned char out[16];
    uLongf outSize = sizeof out;
    ASSERT_EQ(uncompress(out, &outSize, file.data(), static_cast<uLong>(file.size())), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outSize), "abc");
}

TEST(CommentCodec, RoundTripsAnyBytes) {
    std::string large;
    for (int i = 0; i < 200000; ++i)
        large += static_cast<char>((i * 7919) % 251);
    for (const std::string& text : {std::string(), std::string("abc\r\n"), std::string("\xCF\xF0\xE8\0x", 5), large})
        EXPECT_EQ(Inflated(Compressed(text)), text) << text.size();
}

TEST(CommentCodec, RefusesCutForeignAndOversizedStreams) {
    std::vector<std::uint8_t> file = Compressed("a comment that is long enough to have some deflate data");
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_FALSE(Inflated(std::vector<std::uint8_t>(file.begin(), file.begin() + length))) << length;

    const std::string foreign[] = {"plain text, no stream", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)};
    for (const std::string& bytes : foreign)
        EXPECT_FALSE(Inflated(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));

    std::vector<std::uint8_t> corrupt = file;
    corrupt[corrupt.size() - 1] ^= 0xFF; // the checksum no longer matches
    EXPECT_FALSE(Inflated(corrupt));

    // A few kilobytes that would inflate to 8 MiB are given up at the limit, not allocated.
    std::vector<std::uint8_t> bomb = Compressed(std::string(8 << 20, '\0'));
    EXPECT_LT(bomb.size(), 16384u);
    EXPECT_FALSE(Inflated(bomb));
    EXPECT_EQ(Inflated(Compressed(std::string(1000, 'x')), 1000), std::string(1000, 'x'));
    EXPECT_FALSE(Inflated(Compressed(std::string(1001, 'x')), 1000));
}

TEST(CommentCodec, IgnoresBytesAfterTheStream) {
    std::vector<std::uint8_t> file = Compressed("abc");
    file.push_back('!');
    EXPECT_EQ(Inflated(file), "abc");
}

TEST(OutboxRoom, KeepsTheOldestAndRefusesWhatWouldPassEitherBound) {
    const std::uint64_t mb = 1024 * 1024;
    auto held = [](std::size_t count, std::uint64_t each) {
        return std::vector<OutboxFile>(count, OutboxFile{L"a.jpg", each, 0});
    };
    struct Case {
        const char* what;
        std::vector<OutboxFile> held;
        std::uint64_t bytes;
        bool room;
    } cases[] = {
        {"empty", {}, 3 * mb, true},
        {"the 200th picture fits", held(199, mb), mb, true},
        {"the 201st does not", held(200, 1), 1, false},
        {"exactly 500 MB fits", held(4, 100 * mb), 100 * mb, true},
        {"one byte past 500 MB does not", held(4, 100 * mb), 100 * mb + 1, false},
        {"one picture larger than the bound", {}, 500 * mb + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OutboxHasRoomFor(c.held, c.bytes), c.room);
    }
    std::vector<OutboxFile> files = {{L"b.jpg", 1, 20}, {L"c.jpg", 1, 10}, {L"a.jpg", 1, 20}};
    SortOldestFirst(files);
    EXPECT_EQ(files[0].name + files[1].name + files[2].name, L"c.jpga.jpgb.jpg");
}

TEST(ImageId, AnyIdAServerMightGiveIsAcceptedAndNamesItsFilesSafely) {
    struct Case {
        std::wstring id;
        bool acceptable;
        std::wstring stem; // empty: names no file
    } cases[] = {
        {L"abc", true, L"abc"}, // safe ids keep their names, old files with them
        {L"Az09-_", true, L"Az09-_"},
        {L"abc.jpg", true, L"~abc~2ejpg"},
        {L"AbC", true, L"AbC"},
        {L"a b", true, L"~a~20b"},
        {L"a~b", true, L"~a~7eb"},
        {L"Ab.c", true, L"~~41b~2ec"}, // one letter case in every encoded name
        {L"\u0436", true, L"~~d0~b6"},
        {std::wstring(65, L'x'), true, L"~" + std::wstring(65, L'x')},
        // Device names would open a device, whatever the extension: named through the encoding.
        {L"con", true, L"~con"},
        {L"NUL", true, L"~~4e~55~4c"},
        {L"aux", true, L"~aux"},
        {L"prn", true, L"~prn"},
        {L"com1", true, L"~com1"},
        {L"Lpt9", true, L"~~4cpt9"},
        {L"console", true, L"console"},
        {L"com10", true, L"com10"},
        {std::wstring(128, L'x'), true, L"~" + std::wstring(128, L'x')},
        {std::wstring(60, L'.') + L"x", true, L""}, // acceptable, but its name would be too long
        {std::wstring(129, L'x'), false, L""},
        {L"", false, L""},
        {L".", false, L""},
        {L"..", false, L""},
        {L"abc.", false, L""},
        {L"abc ", false, L""},
        {L"..\\x", false, L""},
        {L"a/b", false, L""},
        {L"a:b", false, L""},
        {L"a*b", false, L""},
        {L"a?b", false, L""},
        {L"a\"b", false, L""},
        {L"a<b", false, L""},
        {L"a>b", false, L""},
        {L"a|b", false, L""},
        {L"a\tb", false, L""},
        {std::wstring(L"a\0b", 3), false, L""},
        {L"a\u007fb", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(ToUtf8(c.id)));
        EXPECT_EQ(IsAcceptableImageId(c.id), c.acceptable);
        EXPECT_EQ(ImageIdFileStem(c.id), c.stem);
        if (!c.stem.empty()) {
            EXPECT_EQ(ImageIdFromFileStem(c.stem), std::optional<std::wstring>(c.id)) << "reversible";
            EXPECT_EQ(c.stem.find(L'~') == std::wstring::npos, IsSafeImageId(c.id)) << "apart from old names";
        }
    }
    // Texts that no id gives.
    for (const wchar_t* stem : {L"~", L"~~4", L"~~zz", L"~A", L"~a.b", L"~~61"})
        EXPECT_EQ(ImageIdFromFileStem(stem), std::nullopt) << testing::PrintToString(ToUtf8(stem));
}

// The start's sweep keeps the files of every record, whatever the letter case of their names, and only those.
TEST(PicturesSweep, FilesOfNoRecordAreThoseWhoseStemNoRecordHasInAnyLetterCase) {
    const std::vector<std::wstring> files = {L"abc.jpg",           L"ABC.cmnt",    L"~con.jpg",
                                             L"Ab3.JPG",           L"orphan.txt",  L"abcd.jpg",
                                             L"~glimmet-12-3.tmp", L"noextension", L"AB3.jpg.bak"};
    EXPECT_EQ(
        FilesOfNoRecord(files, {L"abc", L"~con", L"aB3"}),
        (std::vector<std::wstring>{L"orphan.txt", L"abcd.jpg", L"~glimmet-12-3.tmp", L"noextension", L"AB3.jpg.bak"}));
    EXPECT_EQ(FilesOfNoRecord(files, {}), files);
}

// Only the outbox's own pictures are sent, moved or counted: what else lies there stays untouched.
TEST(OutboxRoom, OnlyJpegNamesAreTheOutboxsPictures) {
    const struct {
        const wchar_t* name;
        bool picture;
    } cases[] = {
        {L"Сохраненное изображение 2026-12-30 10-00-00-123.jpg", true},
        {L"shot (2).jpg", true},
        {L"older.JPG", true},
        {L"desktop.ini", false},
        {L"notes.txt", false},
        {L"~glimmet-4242-1.tmp", false}, // being written
        {L".jpg", false},
        {L"shot.jpeg.txt", false},
        {L"shot.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOutboxPictureName(c.name), c.picture) << ToUtf8(c.name);
}
