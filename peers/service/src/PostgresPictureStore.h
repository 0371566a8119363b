#pragma once
#include <functional>
#include <memory>
#include <string>

#include "PictureFolder.h"
#include "PictureStore.h"
#include "PostgresPool.h"

// The shared store: the records in one PostgreSQL database that any number of service instances use at once, the
// pictures' bytes in a picture folder they share or, without one, in the database too (bytea). Every call is one
// transaction on a pooled connection; a call that cannot reach the database within the pool's bounded waits is
// Unavailable and stored nothing.
class PostgresPictureStore final : public PictureStore {
public:
    // With `folder` empty the bytes go to the database.
    PostgresPictureStore(PostgresPool::Settings settings, const std::string& folder = {});

    // Connects and creates or migrates the schema.
    [[nodiscard]] bool Open(std::string& error);
    std::string Describe() { return pool_.Describe(); }

    // Moves the bytes of pictures kept in the database to the folder, one picture a transaction, so that it can be
    // stopped and run again at any point; `moved` counts them. False with the reason when it could not finish.
    [[nodiscard]] bool MoveBytesToFolder(std::uint64_t& moved, std::string& error);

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
    using Work = std::function<StoreResult(PGconn*)>;
    // Runs `work` on a pooled connection, inside BEGIN and COMMIT when `transaction` (one statement is a transaction
    // of its own). A connection found broken before anything ran is replaced once.
    StoreResult Run(bool transaction, const Work& work);
    // Writes the bytes to the folder under `name` (unless there) while holding the name's lock (shared) in this
    // transaction, so that a concurrent release of the name cannot remove the file under the record about to name it.
    StoreResult HoldFile(PGconn* connection, const ByteSource& bytes, const std::string& name);
    // Removes the file when no live picture names it any more.
    void ReleaseFile(const std::string& name);

    PostgresPool pool_;
    std::unique_ptr<PictureFolder> folder_;
};
