// The picture folder beside PostgreSQL: files named by their bytes' hash, shared while pictures need them, and the
// move of pictures kept in the database into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "PictureFolder.h"
#include "PostgresPictureStore.h"
#include "ServiceTestSupport.h"

namespace {
// The picture files under `folder`, by name; the temporary subfolder is no picture's.
std::set<std::string> PictureFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().parent_path().filename() != "tmp")
            names.insert(entry.path().filename().string());
    return names;
}

bool TemporaryFolderEmpty(const std::string& folder) {
    return std::filesystem::is_empty(folder + "/tmp");
}
} // namespace

TEST(PictureFolderNames, OnlyHashesNameFiles) {
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {
        {"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08", true},
        {"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", false},
        {"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0", false},
        {"../../../../etc/passwd", false},
        {"9f/86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0", false},
        {"", false},
    };
    TempDir dir;
    PictureFolder folder(dir.Path() + "/pictures");
    std::string error;
    ASSERT_TRUE(folder.Open(error)) << error;
    for (const Case& c : cases) {
        EXPECT_EQ(PictureFolder::IsName(c.name), c.taken) << c.name;
        std::string bytes;
        EXPECT_FALSE(folder.Read(c.name, bytes)) << c.name;
        EXPECT_EQ(folder.Put(std::string("test"), c.name), c.taken) << c.name;
    }
    // The name of "test" is its SHA-256.
    EXPECT_EQ(PictureFolder::NameOf(std::string("test")), cases[0].name);
    EXPECT_EQ(PictureFiles(folder.Path()), std::set<std::string>{cases[0].name});
}

TEST(PictureFolder, PicturesOfTheSameBytesShareAFileUntilTheLastGoes) {
    TestService service;
    ASSERT_TRUE(OnPictureFolder());
    const std::string folder = service.PictureFolderDir();
    std::string jpeg = MakeJpeg(40, 30, 7);
    std::string first = service.PostJson("/upload/", UploadForm(kUser, "1", jpeg))["success"].value("image_id", "");
    std::string second = service.PostJson("/upload/", UploadForm(kUser, "2", jpeg))["success"].value("image_id", "");
    ASSERT_FALSE(first.empty() || second.empty());
    ASSERT_NE(first, second);
    const std::string name = PictureFolder::NameOf(jpeg);
    EXPECT_EQ(PictureFiles(folder), std::set<std::string>{name});
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + name.substr(0, 2) + "/" + name));
    EXPECT_EQ(service.Database()->Query("SELECT count(*) FROM pictures WHERE image IS NOT NULL"), "0");

    ASSERT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, first, "1")).contains("success"));
    EXPECT_EQ(PictureFiles(folder).size(), 1u) << "the second picture still needs the file";
    auto image = service.Client()->Get(("/image/" + second + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->body == jpeg);

    // The editor's new bytes are a file of their own; the old one goes with its last picture.
    std::string edited = MakeJpeg(40, 30, 9);
    PictureInfo info;
    ASSERT_TRUE(ReadPictureHeader(edited, info));
    ASSERT_EQ(service.Get().Store().ReplaceImage(second, edited, info), StoreResult::Done);
    EXPECT_EQ(PictureFiles(folder), std::set<std::string>{PictureFolder::NameOf(edited)});
    image = service.Client()->Get(("/image/" + second + ".jpg").c_str());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->body == edited);

    ASSERT_TRUE(service.PostJson("/upload/delete/", DeleteForm(kUser, second, "2")).contains("success"));
    EXPECT_TRUE(PictureFiles(folder).empty());
    EXPECT_TRUE(TemporaryFolderEmpty(folder));
}

TEST(PictureFolder, BytesKeptInTheDatabaseMoveToTheFolderOnceAndAgainChangesNothing) {
    TestDatabase database;
    TempDir dir;
    const std::string folderPath = dir.Path() + "/pictures";
    PostgresPool::Settings settings;
    settings.uri = database.Url();
    settings.size = 2;
    std::vector<std::string> pictures = {MakeJpeg(20, 10, 1), MakeJpeg(20, 10, 2), MakeJpeg(20, 10, 3)};
    std::vector<std::string> ids(pictures.size());
    {
        PostgresPictureStore inDatabase(settings);
        std::string error;
        ASSERT_TRUE(inDatabase.Open(error)) << error;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            PictureInfo info;
            ASSERT_TRUE(ReadPictureHeader(pictures[i], info));
            bool replayed = false;
            ASSERT_EQ(inDatabase.Add(kUser, kKey, pictures[i], info, ids[i], replayed), StoreResult::Done);
        }
        ASSERT_EQ(inDatabase.MarkDeleted(ids[2]), StoreResult::Done);
    }

    PostgresPictureStore inFolder(settings, folderPath);
    std::string error;
    ASSERT_TRUE(inFolder.Open(error)) << error;
    // A run stopped after writing the first picture's file, before its record named it.
    ASSERT_TRUE(PictureFolder(folderPath).Put(pictures[0], PictureFolder::NameOf(pictures[0])));
    std::uint64_t moved = 0;
    ASSERT_TRUE(inFolder.MoveBytesToFolder(moved, error)) << error;
    EXPECT_EQ(moved, 2u);
    EXPECT_EQ(PictureFiles(folderPath),
              (std::set<std::string>{PictureFolder::NameOf(pictures[0]), PictureFolder::NameOf(pictures[1])}));
    EXPECT_EQ(database.Query("SELECT count(*) FROM pictures WHERE image IS NOT NULL"), "0");
    for (std::size_t i = 0; i < 2; ++i) {
        std::optional<Picture> picture;
        ASSERT_EQ(inFolder.Find(ids[i], picture), StoreResult::Done);
        ASSERT_TRUE(picture);
        std::string bytes;
        ASSERT_EQ(inFolder.ReadImage(*picture, bytes), StoreResult::Done);
        EXPECT_TRUE(bytes == pictures[i]) << i;
    }
    // An upload sent again after the move is still the earlier one.
    PictureInfo info;
    ASSERT_TRUE(ReadPictureHeader(pictures[1], info));
    std::string again;
    bool replayed = false;
    ASSERT_EQ(inFolder.Add(kUser, kKey, pictures[1], info, again, replayed), StoreResult::Done);
    EXPECT_TRUE(replayed);
    EXPECT_EQ(again, ids[1]);

    ASSERT_TRUE(inFolder.MoveBytesToFolder(moved, error)) << error;
    EXPECT_EQ(moved, 0u);
    EXPECT_TRUE(TemporaryFolderEmpty(folderPath));
}
