// The history storage against the Wine prefix's registry and a pictures folder of its own. Each test runs in a
// process of its own, so the class-level state starts uninitialised every time.
#include <gtest/gtest.h>

#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "history/CommentFile.h"
#include "history/HistoryCache.h"
#include "history/HistoryStorage.h"
#include "settings/RegistryError.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";
const std::wstring kHistoryPath = kKeyPath + L"\\History";
const std::wstring kServiceUrl = L"http://127.0.0.1:8765";
const wchar_t* const kKeyOf41600_5 = L"4675950342767116288";

std::wstring TestFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"GlimmetHistoryTest";
}

void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

HistoryStorageItem Record(double time, const std::wstring& id, const std::wstring& comment = L"") {
    HistoryStorageItem item;
    item.UploadTime = time;
    item.ImageID = id;
    item.URL = kServiceUrl + L"/file/" + id;
    item.Key = L"12345";
    item.PreviewPicturePath = L"C:\\elsewhere\\" + id + L".jpg";
    item.Comment = comment;
    return item;
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class HistoryStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        folder = TestFolder();
        CreateDirectoryW(folder.c_str(), nullptr);
        EmptyFolder(folder);
        SetRegistryErrorReaction([this] { ++registryErrors; });
    }
    void TearDown() override {
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        EmptyFolder(folder);
        RemoveDirectoryW(folder.c_str());
    }
    void Initialize() {
        HistoryStorageBase::Initialize(HKEY_LOCAL_MACHINE, kKeyPath);
        HistoryStorage::SetPicturesFolder(folder);
    }

    std::wstring File(const std::wstring& name) const { return folder + L"\\" + name; }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static std::vector<std::uint8_t> ReadBytes(const std::wstring& path) {
        std::ifstream in(path.c_str(), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::wstring& path, const std::string& bytes) {
        std::ofstream(path.c_str(), std::ios::binary) << bytes;
    }

    static void PutValue(const std::wstring& keyPath, const std::wstring& name, DWORD type, const void* data,
                         DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        if (!name.empty() || data) {
            EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    static void PutText(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text) {
        PutValue(keyPath, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static bool KeyExists(const std::wstring& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    static bool ValueExists(const std::wstring& keyPath, const std::wstring& name) {
        return RegGetValueW(HKEY_LOCAL_MACHINE, keyPath.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }
    static std::vector<std::wstring> SubkeyNames(const std::wstring& path) {
        std::vector<std::wstring> names;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, length);
        }
        RegCloseKey(key);
        return names;
    }

    std::wstring folder;
    int registryErrors = 0;
};

void ExpectSameRecord(const HistoryStorageItem& actual, const HistoryStorageItem& expected,
                      const std::wstring& folder) {
    EXPECT_EQ(actual.UploadTime, expected.UploadTime);
    EXPECT_EQ(actual.ImageID, expected.ImageID);
    EXPECT_EQ(actual.URL, expected.URL);
    EXPECT_EQ(actual.Key, expected.Key);
    EXPECT_EQ(actual.PreviewPicturePath, folder + L"\\" + expected.ImageID + L".jpg");
    EXPECT_EQ(actual.Comment, expected.Comment);
}
} // namespace

TEST_F(HistoryStorageTest, BeforeInitializeEveryOperationIsEmptyAndSilent) {
    HistoryStorageItems items;
    HistoryStorageItem item;
    EXPECT_FALSE(HistoryStorage::AddItem(Record(41600.5, L"abc", L"x")));
    EXPECT_FALSE(HistoryStorage::GetItems(items));
    EXPECT_FALSE(HistoryStorage::HasItems());
    EXPECT_FALSE(HistoryStorage::FindItemByTime(41600.5, item));
    EXPECT_FALSE(HistoryStorage::RemoveItemByTime(41600.5));
    EXPECT_FALSE(HistoryStorage::RemoveItemByImageID(L"abc"));
    EXPECT_EQ(HistoryStorage::GetKeyByImageID(L"abc"), L"");
    EXPECT_FALSE(HistoryStorage::ConvertOldHistory(kServiceUrl));
    EXPECT_EQ(HistoryStorageBase::GetRootKey(), nullptr);
    EXPECT_EQ(HistoryStorageBase::GetHistoryKeyPath(), L"");
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(KeyExists(kKeyPath));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, RecordIsStoredUnderItsTimeWithTypedValues) {
    Initialize();
    EXPECT_EQ(HistoryStorageBase::GetEntryKeyPath(kKeyOf41600_5), kHistoryPath + L"\\" + kKeyOf41600_5);
    HistoryStorageItem record = Record(41600.5, L"abc");
    ASSERT_TRUE(HistoryStorage::AddItem(record));

    const std::wstring entry = kHistoryPath + L"\\" + kKeyOf41600_5;
    BYTE bytes[16] = {};
    DWORD type = 0, size = sizeof bytes;
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, entry.c_str(), L"UploadTime", RRF_RT_ANY, &type, bytes, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    const BYTE expected[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x50, 0xE4, 0x40};
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    for (const wchar_t* name : {L"ImageID", L"URL", L"Key", L"PreviewPicturePath"}) {
        type = 0;
        EXPECT_EQ(
            RegGetValueW(HKEY_LOCAL_MACHINE, entry.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << Narrow(name);
    }
    EXPECT_TRUE(HistoryStorage::HasItems());
    EXPECT_FALSE(Exists(File(L"abc.cmnt"))); // no comment, no file

    HistoryStorageItem found;
    ASSERT_TRUE(HistoryStorage::FindItemByTime(41600.5, found));
    ExpectSameRecord(found, record, folder); // the caller's preview path is not what is stored
    EXPECT_FALSE(HistoryStorage::FindItemByTime(41600.50000001, found));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, RecordsComeBackOldestFirstWhateverTheOrderAdded) {
    Initialize();
    const HistoryStorageItem monday = Record(46000.25, L"mon", L"first\r\n");
    const HistoryStorageItem tuesday = Record(46001.5, L"tue");
    const HistoryStorageItem wednesday = Record(46002.75, L"wed", L"third");
    for (const HistoryStorageItem& record : {tuesday, wednesday, monday})
        ASSERT_TRUE(HistoryStorage::AddItem(record));
    // The same millisecond again overwrites the record.
    HistoryStorageItem later = Record(46001.5, L"tue2");
    ASSERT_TRUE(HistoryStorage::AddItem(later));

    HistoryStorageItems items;
    items.push_back(Record(1, L"kept")); // GetItems appends
    ASSERT_TRUE(HistoryStorage::GetItems(items));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].ImageID, L"kept");
    ExpectSameRecord(items[1], monday, folder);
    ExpectSameRecord(items[2], later, folder);
    ExpectSameRecord(items[3], wednesday, folder);
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, CommentFileIsOneZlibStreamOfTheAnsiText) {
    Initialize();
    ASSERT_TRUE(HistoryStorage::AddItem(Record(41600.5, L"abc", L"abc")));
    std::vector<std::uint8_t> file = ReadBytes(File(L"abc.cmnt"));
    unsigned char inflated[64];
    uLongf size = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &size, file.data(), static_cast<uLong>(file.size())), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), size), "abc");
    EXPECT_EQ(HistoryStorage::LoadComment(L"abc"), L"abc");

    // Cyrillic in code page 1251: one byte a letter, and back unchanged.
    const std::wstring cyrillic = L"Привет, мир\r\n";
    file = EncodeCommentFile(cyrillic, 1251);
    size = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &size, file.data(), static_cast<uLong>(file.size())), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), size), "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\r\n");
    EXPECT_EQ(DecodeCommentFile(file, 1251), cyrillic);

    // A code page that lacks a character: the whole text as UTF-8 after a byte order mark, and back unchanged.
    file = EncodeCommentFile(cyrillic, 1252);
    size = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &size, file.data(), static_cast<uLong>(file.size())), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), 5), "\xEF\xBB\xBF\xD0\x9F");
    EXPECT_EQ(DecodeCommentFile(file, 1252), cyrillic);
    EXPECT_EQ(DecodeCommentFile(file, 1251), cyrillic);
    // A text the code page holds stays in it, as files of earlier versions are.
    file = EncodeCommentFile(L"café", 1252);
    size = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &size, file.data(), static_cast<uLong>(file.size())), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated), size), "caf\xE9");

    // Through the storage in the prefix's own code page: replaced, then read back as stored, whatever it holds.
    ASSERT_TRUE(HistoryStorage::SaveComment(L"abc", L"second\r\n"));
    EXPECT_EQ(HistoryStorage::LoadComment(L"abc"), L"second\r\n");
    ASSERT_TRUE(HistoryStorage::SaveComment(L"abc", cyrillic));
    EXPECT_EQ(HistoryStorage::LoadComment(L"abc"), cyrillic);
    EXPECT_EQ(HistoryStorage::LoadComment(L"none"), L"");
}

// A text whose bytes in the code page begin as a UTF-8 byte order mark comes back whole: it is written as UTF-8 after
// a mark of its own. An earlier version's file of such a text, in the code page, still reads as it was written.
TEST(CommentFile, TextThatBeginsAsAByteOrderMarkComesBackWhole) {
    const struct {
        std::wstring text;
        unsigned codePage;
    } cases[] = {
        {L"\u00EF\u00BB\u00BFabc", 1252}, // "ï»¿abc"
        {L"\u00EF\u00BB\u00BF", 1252},
        {L"\u043F\u00BB\u0457abc", 1251}, // "п»їabc": the same three bytes in 1251
        {L"abc\u00EF\u00BB\u00BF", 1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.text.size() << " characters");
        EXPECT_EQ(DecodeCommentFile(EncodeCommentFile(c.text, c.codePage), c.codePage), c.text);
    }
    const std::string earlier = "\xEF\xBB\xBF"
                                "caf\xE9"; // "ï»¿café" in 1252, as an earlier version wrote it
    uLongf size = compressBound(static_cast<uLong>(earlier.size()));
    std::vector<std::uint8_t> file(size);
    ASSERT_EQ(compress(file.data(), &size, reinterpret_cast<const Bytef*>(earlier.data()),
                       static_cast<uLong>(earlier.size())),
              Z_OK);
    file.resize(size);
    EXPECT_EQ(DecodeCommentFile(file, 1252), L"\u00EF\u00BB\u00BFcaf\u00E9");
}

TEST_F(HistoryStorageTest, BrokenCommentFilesReadAsEmpty) {
    Initialize();
    ASSERT_TRUE(HistoryStorage::AddItem(Record(41600.5, L"abc", L"a comment long enough to be cut short")));
    std::vector<std::uint8_t> good = ReadBytes(File(L"abc.cmnt"));
    const std::string cases[] = {
        std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), // truncated
        "not a zlib stream at all", std::string(), std::string(2 << 20, 'x'), // far larger than any comment file
    };
    for (const std::string& bytes : cases) {
        WriteBytes(File(L"abc.cmnt"), bytes);
        EXPECT_EQ(HistoryStorage::LoadComment(L"abc"), L"") << bytes.size();
        HistoryStorageItems items;
        ASSERT_TRUE(HistoryStorage::GetItems(items));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].Comment, L"");
    }
    // No file can be written there: not saved, nothing reported.
    HistoryStorage::SetPicturesFolder(folder + L"\\missing");
    EXPECT_FALSE(HistoryStorage::SaveComment(L"abc", L"x"));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, RemoveItemOfAGoneKeyKeepsTheFiles) {
    Initialize();
    HistoryStorageItem record = Record(41600.5, L"abc", L"note");
    ASSERT_TRUE(HistoryStorage::AddItem(record));
    WriteBytes(File(L"abc.jpg"), "jpeg");
    ASSERT_TRUE(HistoryStorage::FindItemByTime(41600.5, record));

    HistoryStorageItem other = record;
    other.UploadTime = 41700;
    EXPECT_FALSE(HistoryStorage::RemoveItem(other));
    EXPECT_TRUE(Exists(File(L"abc.jpg")));
    EXPECT_TRUE(Exists(File(L"abc.cmnt")));

    EXPECT_TRUE(HistoryStorage::RemoveItem(record));
    EXPECT_FALSE(Exists(File(L"abc.jpg")));
    EXPECT_FALSE(Exists(File(L"abc.cmnt")));
    EXPECT_FALSE(KeyExists(kHistoryPath + L"\\" + kKeyOf41600_5));
    EXPECT_FALSE(HistoryStorage::HasItems());
    EXPECT_FALSE(HistoryStorage::RemoveItemByTime(41600.5));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, LookupsByImageIdAreExactAndTakeTheFirstEntry) {
    Initialize();
    HistoryStorageItem first = Record(46000, L"abc", L"c1");
    HistoryStorageItem second = Record(46001, L"abc");
    second.Key = L"999";
    HistoryStorageItem other = Record(46002, L"xyz", L"c3");
    for (const HistoryStorageItem& record : {second, other, first})
        ASSERT_TRUE(HistoryStorage::AddItem(record));
    WriteBytes(File(L"abc.jpg"), "jpeg");
    WriteBytes(File(L"xyz.jpg"), "jpeg");

    EXPECT_EQ(HistoryStorage::GetKeyByImageID(L"abc"), L"12345");
    EXPECT_EQ(HistoryStorage::GetKeyByImageID(L"AbC"), L"");
    EXPECT_EQ(HistoryStorage::GetKeyByImageID(L"ab"), L"");

    EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(L"none"));
    EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(L"XYZ"));
    EXPECT_EQ(SubkeyNames(kHistoryPath).size(), 3u);

    EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(L"abc"));
    HistoryStorageItems items;
    ASSERT_TRUE(HistoryStorage::GetItems(items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Key, L"999"); // the later "abc" stays
    EXPECT_FALSE(Exists(File(L"abc.jpg")));
    EXPECT_FALSE(Exists(File(L"abc.cmnt")));
    EXPECT_TRUE(Exists(File(L"xyz.jpg")));
    EXPECT_TRUE(Exists(File(L"xyz.cmnt")));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, RefusedImageIdsNeverBecomeNamesAndOtherUnsafeOnesNameTheirFilesEncoded) {
    Initialize();
    WriteBytes(folder + L"\\..\\outside.cmnt", "keep");
    const std::wstring ids[] = {L"..\\outside", L"a/b", L"", std::wstring(129, L'a'), L"a."};
    for (const std::wstring& id : ids) {
        EXPECT_FALSE(HistoryStorage::AddItem(Record(41600.5, id, L"c"))) << Narrow(id);
        EXPECT_FALSE(HistoryStorage::SaveComment(id, L"c")) << Narrow(id);
        EXPECT_EQ(HistoryStorage::LoadComment(id), L"") << Narrow(id);
        EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(id)) << Narrow(id);
    }
    EXPECT_FALSE(KeyExists(kHistoryPath));
    EXPECT_TRUE(Exists(folder + L"\\..\\outside.cmnt"));
    DeleteFileW((folder + L"\\..\\outside.cmnt").c_str());
    EXPECT_TRUE(HistoryStorage::AddItem(Record(41600.5, std::wstring(64, L'Z'))));
    EXPECT_EQ(registryErrors, 0);

    // "a.b" and a 65-letter id are stored as they are and name their files through the encoding.
    struct Encoded {
        std::wstring id, stem;
    } encoded[] = {{L"a.b", L"~a~2eb"}, {std::wstring(65, L'a'), L"~" + std::wstring(65, L'a')}};
    for (const Encoded& e : encoded) {
        ASSERT_TRUE(HistoryStorage::AddItem(Record(41601, e.id, L"c"))) << Narrow(e.id);
        HistoryStorageItem found;
        ASSERT_TRUE(HistoryStorage::FindItemByTime(41601, found));
        EXPECT_EQ(found.ImageID, e.id);
        EXPECT_EQ(found.PreviewPicturePath, File(e.stem + L".jpg"));
        EXPECT_TRUE(Exists(File(e.stem + L".cmnt")));
        EXPECT_EQ(found.Comment, L"c");
        WriteBytes(File(e.stem + L".jpg"), "preview");
        EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(e.id));
        EXPECT_FALSE(Exists(File(e.stem + L".jpg")));
        EXPECT_FALSE(Exists(File(e.stem + L".cmnt")));
    }
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, StoredPreviewPathNamingAnotherFileIsNeverDeleted) {
    Initialize();
    const std::wstring outside = TestFolder() + L"-outside.jpg";
    const std::wstring storedPaths[] = {outside, folder + L"\\..\\abc.jpg", File(L"xyz.jpg"), File(L"abc.jpg.txt")};
    for (const std::wstring& stored : storedPaths) {
        for (bool byImageId : {true, false}) {
            SCOPED_TRACE(Narrow(stored) + (byImageId ? " by image id" : " by record"));
            ASSERT_TRUE(HistoryStorage::AddItem(Record(41600.5, L"abc")));
            PutText(kHistoryPath + L"\\" + kKeyOf41600_5, L"PreviewPicturePath", stored);
            WriteBytes(stored, "not a preview");
            HistoryStorageItem record;
            ASSERT_TRUE(HistoryStorage::FindItemByTime(41600.5, record));
            ASSERT_EQ(record.PreviewPicturePath, stored);
            EXPECT_TRUE(byImageId ? HistoryStorage::RemoveItemByImageID(L"abc") : HistoryStorage::RemoveItem(record));
            EXPECT_FALSE(HistoryStorage::HasItems());
            EXPECT_TRUE(Exists(stored));
            DeleteFileW(stored.c_str());
        }
    }
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, NoHistoryKeyIsNoError) {
    Initialize();
    HistoryStorageItems items;
    HistoryStorageItem item;
    EXPECT_TRUE(HistoryStorage::GetItems(items));
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(HistoryStorage::HasItems());
    EXPECT_FALSE(HistoryStorage::FindItemByTime(41600.5, item));
    EXPECT_TRUE(HistoryStorage::ConvertOldHistory(kServiceUrl));
    PutValue(kHistoryPath, L"", REG_NONE, nullptr, 0); // the key alone, empty
    EXPECT_FALSE(HistoryStorage::HasItems());
    EXPECT_TRUE(HistoryStorage::GetItems(items));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, BrokenEntryIsSkippedWithoutABoxAndLeftAsItIs) {
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        bool imageIdAsNumber;
    };
    const double time = 41601.5;
    std::string eightBytes(8, '\0');
    std::memcpy(eightBytes.data(), &time, 8);
    const Case cases[] = {
        {"no UploadTime", REG_NONE, "", false},
        {"four bytes", REG_BINARY, eightBytes.substr(0, 4), false},
        {"nine bytes", REG_BINARY, eightBytes + "x", false},
        {"eight bytes of the wrong type", REG_QWORD, eightBytes, false},
        {"a text", REG_SZ, std::string("4\0001\0\0\0", 6), false},
        {"ImageID as a number", REG_BINARY, eightBytes, true},
    };
    for (const Case& c : cases) {
        SetUp();
        registryErrors = 0;
        Initialize();
        ASSERT_TRUE(HistoryStorage::AddItem(Record(41600.5, L"one")));
        ASSERT_TRUE(HistoryStorage::AddItem(Record(41601, L"two")));
        ASSERT_TRUE(HistoryStorage::AddItem(Record(41602, L"four")));
        const std::wstring broken = kHistoryPath + L"\\" + HistoryStorageBase::UploadTimeToKeyName(time);
        PutText(broken, L"ImageID", L"three");
        if (c.type != REG_NONE)
            PutValue(broken, L"UploadTime", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        if (c.imageIdAsNumber) {
            DWORD number = 3;
            PutValue(broken, L"ImageID", REG_DWORD, &number, sizeof number);
        }

        HistoryStorageItems items;
        HistoryReadReport report;
        EXPECT_TRUE(HistoryStorage::GetItems(items, &report)) << c.what;
        // The records after the broken entry are read too.
        ASSERT_EQ(items.size(), 3u) << c.what;
        EXPECT_EQ(items[1].ImageID, L"two") << c.what;
        EXPECT_EQ(items[2].ImageID, L"four") << c.what;
        // Its files can be kept when its id reads; otherwise nobody can tell them from orphans.
        EXPECT_EQ(report.complete, !c.imageIdAsNumber) << c.what;
        EXPECT_EQ(report.skippedImageIds,
                  c.imageIdAsNumber ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"three"})
            << c.what;

        HistoryStorageItem found;
        EXPECT_FALSE(HistoryStorage::FindItemByTime(time, found)) << c.what;
        EXPECT_TRUE(HistoryStorage::FindItemByTime(41602, found)) << c.what;
        EXPECT_EQ(HistoryStorage::GetKeyByImageID(L"four"), L"12345") << c.what;
        EXPECT_TRUE(HistoryStorage::RemoveItemByImageID(L"three")) << c.what;
        EXPECT_EQ(registryErrors, 0) << c.what;
        EXPECT_TRUE(KeyExists(broken)) << c.what << ": left as it is";
    }
}

TEST_F(HistoryStorageTest, OldFormatIsConvertedWithEitherSeparator) {
    Initialize();
    PutText(kHistoryPath, L"1234", L"url=abc|dateTime=41600,5");
    PutText(kHistoryPath, L"77", L"DateTime=41600.75|URL=def");
    PutText(kHistoryPath + L"\\4675950342767116289", L"ImageID", L"current");
    PutValue(kHistoryPath + L"\\4675950342767116289", L"UploadTime", REG_BINARY, "\1\0\0\0\x10\x50\xE4\x40", 8);
    ASSERT_TRUE(HistoryStorage::ConvertOldHistory(kServiceUrl));

    HistoryStorageItem item;
    ASSERT_TRUE(HistoryStorage::FindItemByTime(41600.5, item));
    EXPECT_EQ(item.ImageID, L"abc");
    EXPECT_EQ(item.Key, L"1234");
    EXPECT_EQ(item.URL, kServiceUrl + L"/file/abc");
    EXPECT_EQ(item.PreviewPicturePath, File(L"abc.jpg"));
    EXPECT_TRUE(KeyExists(kHistoryPath + L"\\" + kKeyOf41600_5));
    ASSERT_TRUE(HistoryStorage::FindItemByTime(41600.75, item));
    EXPECT_EQ(item.ImageID, L"def");
    EXPECT_EQ(item.Key, L"77");
    EXPECT_FALSE(ValueExists(kHistoryPath, L"1234"));
    EXPECT_FALSE(ValueExists(kHistoryPath, L"77"));
    HistoryStorageItems items;
    ASSERT_TRUE(HistoryStorage::GetItems(items));
    EXPECT_EQ(items.size(), 3u);

    EXPECT_TRUE(HistoryStorage::ConvertOldHistory(kServiceUrl)); // nothing left to do
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(HistoryStorageTest, OldValuesThatCannotBeConvertedStayWithoutABoxAndTheOthersAreConverted) {
    Initialize();
    struct Case {
        const wchar_t* name;
        const wchar_t* text; // none: a number
        bool converted;
    } cases[] = {
        {L"1", L"url=abc|dateTime=41600,5", true},
        {L"2", L"url=def|dateTime=yesterday", false},      // a time that does not parse
        {L"3", nullptr, false},                            // not a text
        {L"4", L"url=..\\..\\evil|dateTime=41602", false}, // an id that would name a path
        {L"5", L"url=good|dateTime=41601", true},
    };
    for (const Case& c : cases) {
        if (c.text) {
            PutText(kHistoryPath, c.name, c.text);
        } else {
            DWORD number = 7;
            PutValue(kHistoryPath, c.name, REG_DWORD, &number, sizeof number);
        }
    }
    EXPECT_TRUE(HistoryStorage::ConvertOldHistory(kServiceUrl));
    EXPECT_EQ(registryErrors, 0);
    const std::vector<std::wstring> records = SubkeyNames(kHistoryPath);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_NE(std::find(records.begin(), records.end(), HistoryStorageBase::UploadTimeToKeyName(41601)), records.end());
    for (const Case& c : cases)
        EXPECT_EQ(ValueExists(kHistoryPath, c.name), !c.converted) << testing::PrintToString(std::wstring(c.name));
}

namespace {
std::vector<std::wstring> IdsOf(const HistoryStorageItems& items) {
    std::vector<std::wstring> ids;
    for (const HistoryStorageItem& item : items)
        ids.push_back(item.ImageID);
    return ids;
}

HistoryStorageItems Read(HistoryCache& cache) {
    HistoryStorageItems items;
    EXPECT_TRUE(cache.GetItems(items));
    return items;
}
} // namespace

TEST_F(HistoryStorageTest, CacheFollowsItsOwnChangesAndSeesEveryoneElses) {
    Initialize();
    HistoryCache cache;
    EXPECT_FALSE(cache.HasItems());
    HistoryStorageItem wednesday = Record(41602.5, L"wed");
    HistoryStorageItem monday = Record(41600.5, L"mon", L"abc");
    ASSERT_TRUE(cache.AddItem(wednesday));
    ASSERT_TRUE(cache.AddItem(monday));
    EXPECT_EQ(monday.PreviewPicturePath, File(L"mon.jpg")) << "the record as stored";
    EXPECT_EQ(IdsOf(Read(cache)), (std::vector<std::wstring>{L"mon", L"wed"}));
    EXPECT_EQ(Read(cache)[0].Comment, L"abc");
    EXPECT_EQ(cache.GetKeyByImageID(L"wed"), L"12345");

    // Changes made behind the cache's back: a value, a new record, a removed one.
    PutText(kHistoryPath + L"\\" + kKeyOf41600_5, L"URL", L"http://elsewhere/file/mon");
    EXPECT_EQ(Read(cache)[0].URL, L"http://elsewhere/file/mon");
    ASSERT_TRUE(HistoryStorage::AddItem(Record(41601.5, L"tue")));
    EXPECT_EQ(IdsOf(Read(cache)), (std::vector<std::wstring>{L"mon", L"tue", L"wed"}));
    ASSERT_TRUE(HistoryStorage::RemoveItemByImageID(L"wed"));
    EXPECT_EQ(IdsOf(Read(cache)), (std::vector<std::wstring>{L"mon", L"tue"}));

    // Its own removals reach the storage and the files; a foreign change right after one of them still counts.
    WriteBytes(File(L"tue.jpg"), "preview");
    ASSERT_TRUE(cache.RemoveItemByImageID(L"tue"));
    EXPECT_FALSE(Exists(File(L"tue.jpg")));
    PutText(kHistoryPath + L"\\" + kKeyOf41600_5, L"Key", L"777");
    EXPECT_EQ(cache.GetKeyByImageID(L"mon"), L"777");
    EXPECT_FALSE(cache.RemoveItemByTime(41605.5)) << "no record of that time";
    ASSERT_TRUE(cache.SaveComment(L"mon", L"new"));
    EXPECT_EQ(Read(cache)[0].Comment, L"new");
    ASSERT_TRUE(cache.RemoveItemByTime(41600.5));
    EXPECT_FALSE(cache.HasItems());
    EXPECT_TRUE(SubkeyNames(kHistoryPath).empty());
    EXPECT_EQ(registryErrors, 0);
}
