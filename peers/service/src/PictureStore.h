#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Jpeg.h"

struct sqlite3;

struct Picture {
    std::string id;
    std::string userId;
    std::string key;
    std::string comment;
    std::int64_t created = 0; // seconds since 1970, UTC
    std::string fileName;     // below the picture folder
    unsigned width = 0;
    unsigned height = 0;
    std::uint64_t bytes = 0;
    bool deleted = false;
};

// The pictures: one SQLite table and one JPEG file per picture under the data folder. Ids handed to it must be safe
// tokens (Tokens.h); every query is a prepared statement. Safe to use from several threads.
class PictureStore {
public:
    PictureStore();
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Creates the folder, the database and its tables when missing.
    [[nodiscard]] bool Open(const std::string& dataDir, std::string& error);

    // Stores a new picture under a fresh id.
    [[nodiscard]] bool Add(const std::string& userId, const std::string& key, const std::string& jpeg,
                           const JpegInfo& info, std::string& id);
    std::optional<Picture> Find(const std::string& id);
    [[nodiscard]] bool ReadImage(const Picture& picture, std::string& bytes);
    // Flags the picture as deleted and removes its file; the row stays so that the id is never handed out again.
    [[nodiscard]] bool MarkDeleted(const std::string& id);
    [[nodiscard]] bool SetComment(const std::string& id, const std::string& comment);
    [[nodiscard]] bool ReplaceImage(const std::string& id, const std::string& jpeg, const JpegInfo& info);

    [[nodiscard]] bool AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires);
    bool IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now);

private:
    bool Execute(const char* sql);
    bool WriteFile(const std::string& fileName, const std::string& bytes);
    std::string PathOf(const std::string& fileName) const;

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string pictureDir_;
};
