#pragma once
#include <mutex>
#include <string>

#include "PictureStore.h"

struct sqlite3;

// The embedded store: one SQLite database and one JPEG file per picture under the data folder. Every query is a
// prepared statement; one connection, used under a mutex.
class SqlitePictureStore final : public PictureStore {
public:
    SqlitePictureStore();
    ~SqlitePictureStore() override;
    SqlitePictureStore(const SqlitePictureStore&) = delete;
    SqlitePictureStore& operator=(const SqlitePictureStore&) = delete;

    // Creates the folder, the database and its tables when missing.
    [[nodiscard]] bool Open(const std::string& dataDir, std::string& error);

    StoreResult Add(const std::string& userId, const std::string& key, const ByteSource& jpeg, const PictureInfo& info,
                    std::string& id, bool& replayed) override;
    StoreResult Find(const std::string& id, std::optional<Picture>& picture) override;
    StoreResult Kept(const std::vector<std::string>& ids, std::vector<std::string>& kept) override;
    StoreResult ReadImage(const Picture& picture, std::string& bytes) override;
    StoreResult MarkDeleted(const std::string& id) override;
    StoreResult SetComment(const std::string& id, const std::string& comment) override;
    StoreResult ReplaceImage(const std::string& id, const std::string& jpeg, const PictureInfo& info) override;
    StoreResult AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires) override;
    StoreResult IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now,
                                  bool& valid) override;
    StoreResult CountStored(std::uint64_t& count) override;
    StoreResult Ping() override;

private:
    bool Execute(const char* sql);
    bool WriteFileAs(const std::string& path, const ByteSource& bytes);
    bool WriteFile(const std::string& fileName, const std::string& bytes);
    bool ReadFile(const std::string& fileName, std::string& bytes) const;
    std::string PathOf(const std::string& fileName) const;
    std::optional<Picture> FindLocked(const std::string& id, std::string* fileName = nullptr);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string pictureDir_;
};
