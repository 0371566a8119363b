#pragma once
#include <functional>
#include <string>

#include "PictureStore.h"
#include "PostgresPool.h"

// The shared store: everything, the pictures' bytes included (bytea), in one PostgreSQL database that any number of
// service instances use at once. Every call is one transaction on a pooled connection; a call that cannot reach the
// database within the pool's bounded waits is Unavailable and stored nothing.
class PostgresPictureStore final : public PictureStore {
public:
    explicit PostgresPictureStore(PostgresPool::Settings settings);

    // Connects and creates or migrates the schema.
    [[nodiscard]] bool Open(std::string& error);
    std::string Describe() { return pool_.Describe(); }

    StoreResult Add(const std::string& userId, const std::string& key, const std::string& jpeg, const PictureInfo& info,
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

    PostgresPool pool_;
};
