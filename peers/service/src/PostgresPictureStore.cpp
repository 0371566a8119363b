#include "PostgresPictureStore.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "PostgresQuery.h"
#include "PostgresSchema.h"
#include "Tokens.h"

namespace {
using Result = PostgresQuery::Result;

// What a failed statement means for the call.
StoreResult Failure(PGconn* connection, const Result& result) {
    return IsUnavailable(connection, result) ? StoreResult::Unavailable : StoreResult::NotDone;
}

StoreResult OneRowChanged(PGconn* connection, const Result& result) {
    if (!Succeeded(result))
        return Failure(connection, result);
    return ChangedRows(result) == 1 ? StoreResult::Done : StoreResult::NotDone;
}

// A text[] literal of safe tokens, which hold no quote, comma, brace or backslash.
std::string TextArray(const std::vector<std::string>& ids) {
    std::string array = "{";
    for (const std::string& id : ids) {
        if (array.size() > 1)
            array += ',';
        array += '"' + id + '"';
    }
    return array + "}";
}
} // namespace

PostgresPictureStore::PostgresPictureStore(PostgresPool::Settings settings) : pool_(std::move(settings)) {}

bool PostgresPictureStore::Open(std::string& error) {
    PostgresPool::Lease lease = pool_.Acquire(error);
    if (!lease) {
        error = "cannot reach the database: " + error;
        return false;
    }
    return MigrateSchema(lease.get(), error);
}

StoreResult PostgresPictureStore::Run(bool transaction, const Work& work) {
    for (int attempt = 0;; ++attempt) {
        std::string error;
        PostgresPool::Lease lease = pool_.Acquire(error);
        if (!lease)
            return StoreResult::Unavailable;
        PGconn* connection = lease.get();
        if (transaction) {
            Result begin = PostgresQuery("BEGIN").Run(connection);
            if (!Succeeded(begin)) {
                StoreResult failure = Failure(connection, begin);
                // An idle connection the server dropped (a restart, an administrator) shows only now.
                if (failure == StoreResult::Unavailable && attempt == 0) {
                    pool_.DropIdle();
                    continue;
                }
                return failure;
            }
        }
        StoreResult result = work(connection);
        if (result == StoreResult::Unavailable && !transaction && attempt == 0 &&
            PQstatus(connection) != CONNECTION_OK) {
            pool_.DropIdle();
            continue;
        }
        if (!transaction)
            return result;
        if (result != StoreResult::Done) {
            PostgresQuery("ROLLBACK").Run(connection);
            return result;
        }
        Result commit = PostgresQuery("COMMIT").Run(connection);
        return Succeeded(commit) ? StoreResult::Done : Failure(connection, commit);
    }
}

StoreResult PostgresPictureStore::Add(const std::string& userId, const std::string& key, const std::string& jpeg,
                                      const PictureInfo& info, std::string& id, bool& replayed) {
    replayed = false;
    return Run(true, [&](PGconn* connection) {
        // Repeats of one upload wait for each other here, so that the second finds what the first stored.
        Result lock =
            PostgresQuery("SELECT pg_advisory_xact_lock(1, hashtext($1))").Text(userId + "/" + key).Run(connection);
        if (!Succeeded(lock))
            return Failure(connection, lock);
        Result earlier = PostgresQuery("SELECT id, image FROM pictures WHERE user_id = $1 AND upload_key = $2"
                                       " AND NOT deleted AND bytes = $3")
                             .Text(userId)
                             .Text(key)
                             .Int(static_cast<std::int64_t>(jpeg.size()))
                             .BinaryResult()
                             .Run(connection);
        if (!Succeeded(earlier))
            return Failure(connection, earlier);
        for (int row = 0; row < PQntuples(earlier.get()); ++row) {
            if (Value(earlier, row, 1) == jpeg) {
                id = Value(earlier, row, 0);
                replayed = true;
                return StoreResult::Done;
            }
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string candidate = NewImageId();
            Result insert =
                PostgresQuery("INSERT INTO pictures (id, user_id, upload_key, created, width, height, bytes,"
                              " image) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (id) DO NOTHING")
                    .Text(candidate)
                    .Text(userId)
                    .Text(key)
                    .Int(static_cast<std::int64_t>(std::time(nullptr)))
                    .Int(info.width)
                    .Int(info.height)
                    .Int(static_cast<std::int64_t>(jpeg.size()))
                    .Bytes(jpeg)
                    .Run(connection);
            if (!Succeeded(insert))
                return Failure(connection, insert);
            if (ChangedRows(insert) == 1) {
                id = candidate;
                return StoreResult::Done;
            }
        }
        return StoreResult::NotDone;
    });
}

StoreResult PostgresPictureStore::Find(const std::string& id, std::optional<Picture>& picture) {
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT id, user_id, upload_key, comment, created, width, height, bytes, deleted"
                                      " FROM pictures WHERE id = $1")
                            .Text(id)
                            .Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        picture.reset();
        if (PQntuples(select.get()) == 1) {
            Picture found;
            found.id = Value(select, 0, 0);
            found.userId = Value(select, 0, 1);
            found.key = Value(select, 0, 2);
            found.comment = Value(select, 0, 3);
            found.created = std::strtoll(PQgetvalue(select.get(), 0, 4), nullptr, 10);
            found.width = static_cast<unsigned>(std::strtoul(PQgetvalue(select.get(), 0, 5), nullptr, 10));
            found.height = static_cast<unsigned>(std::strtoul(PQgetvalue(select.get(), 0, 6), nullptr, 10));
            found.bytes = std::strtoull(PQgetvalue(select.get(), 0, 7), nullptr, 10);
            found.deleted = Value(select, 0, 8) == "t";
            picture = std::move(found);
        }
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::Kept(const std::vector<std::string>& ids, std::vector<std::string>& kept) {
    for (const std::string& id : ids)
        if (!IsSafeToken(id))
            return StoreResult::NotDone;
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT id FROM pictures WHERE id = ANY ($1::text[]) AND NOT deleted")
                            .Text(TextArray(ids))
                            .Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        kept.clear();
        for (int row = 0; row < PQntuples(select.get()); ++row)
            kept.push_back(Value(select, row, 0));
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::ReadImage(const Picture& picture, std::string& bytes) {
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT image FROM pictures WHERE id = $1 AND image IS NOT NULL")
                            .Text(picture.id)
                            .BinaryResult()
                            .Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        if (PQntuples(select.get()) != 1)
            return StoreResult::NotDone;
        bytes = Value(select, 0, 0);
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::MarkDeleted(const std::string& id) {
    return Run(true, [&](PGconn* connection) {
        StoreResult marked = OneRowChanged(
            connection,
            PostgresQuery("UPDATE pictures SET deleted = true, image = NULL WHERE id = $1").Text(id).Run(connection));
        if (marked != StoreResult::Done)
            return marked;
        Result secrets = PostgresQuery("DELETE FROM edit_secrets WHERE picture_id = $1").Text(id).Run(connection);
        return Succeeded(secrets) ? StoreResult::Done : Failure(connection, secrets);
    });
}

StoreResult PostgresPictureStore::SetComment(const std::string& id, const std::string& comment) {
    // A text value holds no NUL byte; refused rather than cut short there.
    if (HasNul(comment))
        return StoreResult::NotDone;
    return Run(false, [&](PGconn* connection) {
        return OneRowChanged(connection, PostgresQuery("UPDATE pictures SET comment = $1 WHERE id = $2 AND NOT deleted")
                                             .Text(comment)
                                             .Text(id)
                                             .Run(connection));
    });
}

StoreResult PostgresPictureStore::ReplaceImage(const std::string& id, const std::string& jpeg,
                                               const PictureInfo& info) {
    return Run(false, [&](PGconn* connection) {
        return OneRowChanged(connection, PostgresQuery("UPDATE pictures SET width = $1, height = $2, bytes = $3,"
                                                       " image = $4 WHERE id = $5 AND NOT deleted")
                                             .Int(info.width)
                                             .Int(info.height)
                                             .Int(static_cast<std::int64_t>(jpeg.size()))
                                             .Bytes(jpeg)
                                             .Text(id)
                                             .Run(connection));
    });
}

StoreResult PostgresPictureStore::AddEditSecret(const std::string& secret, const std::string& id,
                                                std::int64_t expires) {
    return Run(true, [&](PGconn* connection) {
        Result prune = PostgresQuery("DELETE FROM edit_secrets WHERE expires < $1")
                           .Int(static_cast<std::int64_t>(std::time(nullptr)))
                           .Run(connection);
        if (!Succeeded(prune))
            return Failure(connection, prune);
        return OneRowChanged(connection,
                             PostgresQuery("INSERT INTO edit_secrets (secret, picture_id, expires) VALUES ($1, $2, $3)")
                                 .Text(secret)
                                 .Text(id)
                                 .Int(expires)
                                 .Run(connection));
    });
}

StoreResult PostgresPictureStore::IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now,
                                                    bool& valid) {
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT 1 FROM edit_secrets WHERE secret = $1 AND picture_id = $2"
                                      " AND expires >= $3")
                            .Text(secret)
                            .Text(id)
                            .Int(now)
                            .Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        valid = PQntuples(select.get()) == 1;
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::CountStored(std::uint64_t& count) {
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT count(*) FROM pictures WHERE NOT deleted").Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        count = std::strtoull(PQgetvalue(select.get(), 0, 0), nullptr, 10);
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::Ping() {
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT 1").Run(connection);
        return Succeeded(select) ? StoreResult::Done : Failure(connection, select);
    });
}
