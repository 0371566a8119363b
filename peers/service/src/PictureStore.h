#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "Jpeg.h"

struct Picture {
    std::string id;
    std::string userId;
    std::string key;
    std::string comment;
    std::int64_t created = 0; // seconds since 1970, UTC
    unsigned width = 0;
    unsigned height = 0;
    std::uint64_t bytes = 0;
    bool deleted = false;
};

// What a storage call came to. Unavailable means the storage could not be reached within its bounded wait: the
// request is answered 503 and nothing of it was stored.
enum class StoreResult { Done, NotDone, Unavailable };

// Where the pictures, their owners, keys, comments and editor secrets are kept. Ids handed to it must be safe tokens
// (Tokens.h). Every call is one transaction: it is stored whole or not at all. Safe to use from several threads.
class PictureStore {
public:
    virtual ~PictureStore() = default;

    // Stores a new picture under a fresh id. The same upload sent again (same user id, key and bytes, the picture not
    // deleted since) is not stored twice: its id is given back and `replayed` is set.
    virtual StoreResult Add(const std::string& userId, const std::string& key, const ByteSource& jpeg,
                            const PictureInfo& info, std::string& id, bool& replayed) = 0;
    // Done with an empty `picture` when there is none of that id.
    virtual StoreResult Find(const std::string& id, std::optional<Picture>& picture) = 0;
    // Of `ids`, those stored and not deleted.
    virtual StoreResult Kept(const std::vector<std::string>& ids, std::vector<std::string>& kept) = 0;
    virtual StoreResult ReadImage(const Picture& picture, std::string& bytes) = 0;
    // Flags the picture as deleted and drops its bytes; the record stays so that the id is never handed out again.
    virtual StoreResult MarkDeleted(const std::string& id) = 0;
    // NotDone when the picture is missing or deleted.
    virtual StoreResult SetComment(const std::string& id, const std::string& comment) = 0;
    virtual StoreResult ReplaceImage(const std::string& id, const std::string& jpeg, const PictureInfo& info) = 0;

    virtual StoreResult AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires) = 0;
    virtual StoreResult IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now,
                                          bool& valid) = 0;

    // Pictures whose bytes are stored (not deleted), for the tests and the admin state.
    virtual StoreResult CountStored(std::uint64_t& count) = 0;
    // Done when the store answers a trivial question: for the health check.
    virtual StoreResult Ping() = 0;
};
