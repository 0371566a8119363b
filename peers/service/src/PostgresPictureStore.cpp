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

PostgresPictureStore::PostgresPictureStore(PostgresPool::Settings settings, const std::string& folder)
    : pool_(std::move(settings)), folder_(folder.empty() ? nullptr : std::make_unique<PictureFolder>(folder)) {}

bool PostgresPictureStore::Open(std::string& error) {
    if (folder_ && !folder_->Open(error))
        return false;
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

// Pictures of one name are added under a shared lock on it, so that they do not wait for each other, and released
// under an exclusive one, which waits for those adding to commit before it counts who still needs the file.
StoreResult PostgresPictureStore::HoldFile(PGconn* connection, const ByteSource& bytes, const std::string& name) {
    Result lock = PostgresQuery("SELECT pg_advisory_xact_lock_shared(2, hashtext($1))").Text(name).Run(connection);
    if (!Succeeded(lock))
        return Failure(connection, lock);
    return folder_->Put(bytes, name) ? StoreResult::Done : StoreResult::NotDone;
}

void PostgresPictureStore::ReleaseFile(const std::string& name) {
    if (!folder_ || name.empty())
        return;
    (void)Run(true, [&](PGconn* connection) {
        Result lock = PostgresQuery("SELECT pg_advisory_xact_lock(2, hashtext($1))").Text(name).Run(connection);
        if (!Succeeded(lock))
            return Failure(connection, lock);
        Result used = PostgresQuery("SELECT 1 FROM pictures WHERE image_file = $1 AND NOT deleted LIMIT 1")
                          .Text(name)
                          .Run(connection);
        if (!Succeeded(used))
            return Failure(connection, used);
        if (PQntuples(used.get()) == 0)
            folder_->Remove(name);
        return StoreResult::Done;
    });
}

StoreResult PostgresPictureStore::Add(const std::string& userId, const std::string& key, const ByteSource& bytes,
                                      const PictureInfo& info, std::string& id, bool& replayed) {
    replayed = false;
    // With the folder the bytes are written before the transaction and only named in it; a bytea value is sent
    // whole, so that store holds the picture in memory while it stores it.
    std::string name;
    std::string jpeg;
    if (folder_) {
        name = PictureFolder::NameOf(bytes);
        if (name.empty() || !folder_->Put(bytes, name))
            return StoreResult::NotDone;
    } else {
        jpeg = bytes.ReadAll();
    }
    bool added = false;
    StoreResult result = Run(true, [&](PGconn* connection) {
        // Repeats of one upload wait for each other here, so that the second finds what the first stored.
        Result lock =
            PostgresQuery("SELECT pg_advisory_xact_lock(1, hashtext($1))").Text(userId + "/" + key).Run(connection);
        if (!Succeeded(lock))
            return Failure(connection, lock);
        Result earlier = PostgresQuery("SELECT id, image, image_file FROM pictures WHERE user_id = $1"
                                       " AND upload_key = $2 AND NOT deleted AND bytes = $3")
                             .Text(userId)
                             .Text(key)
                             .Int(static_cast<std::int64_t>(bytes.Size()))
                             .BinaryResult()
                             .Run(connection);
        if (!Succeeded(earlier))
            return Failure(connection, earlier);
        for (int row = 0; row < PQntuples(earlier.get()); ++row) {
            bool inFile = !PQgetisnull(earlier.get(), row, 2);
            bool same = folder_ ? (inFile ? Value(earlier, row, 2) == name
                                          : PictureFolder::NameOf(Value(earlier, row, 1)) == name)
                                : !inFile && Value(earlier, row, 1) == jpeg;
            if (same) {
                id = Value(earlier, row, 0);
                replayed = true;
                return StoreResult::Done;
            }
        }
        if (folder_) {
            StoreResult held = HoldFile(connection, bytes, name);
            if (held != StoreResult::Done)
                return held;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::string candidate = NewImageId();
            PostgresQuery insert("INSERT INTO pictures (id, user_id, upload_key, created, width, height, bytes,"
                                 " image, image_file) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, NULLIF($9, ''))"
                                 " ON CONFLICT (id) DO NOTHING");
            insert.Text(candidate)
                .Text(userId)
                .Text(key)
                .Int(static_cast<std::int64_t>(std::time(nullptr)))
                .Int(info.width)
                .Int(info.height)
                .Int(static_cast<std::int64_t>(bytes.Size()));
            if (folder_)
                insert.Null();
            else
                insert.Bytes(jpeg);
            Result inserted = insert.Text(name).Run(connection);
            if (!Succeeded(inserted))
                return Failure(connection, inserted);
            if (ChangedRows(inserted) == 1) {
                id = candidate;
                added = true;
                return StoreResult::Done;
            }
        }
        return StoreResult::NotDone;
    });
    // The file written for an upload that was not recorded, or that repeats one kept in the database, is nobody's.
    if (folder_ && !(result == StoreResult::Done && added))
        ReleaseFile(name);
    return result;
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
        Result select = PostgresQuery("SELECT image, image_file FROM pictures WHERE id = $1"
                                      " AND (image IS NOT NULL OR image_file IS NOT NULL)")
                            .Text(picture.id)
                            .BinaryResult()
                            .Run(connection);
        if (!Succeeded(select))
            return Failure(connection, select);
        if (PQntuples(select.get()) != 1)
            return StoreResult::NotDone;
        if (PQgetisnull(select.get(), 0, 1)) {
            bytes = Value(select, 0, 0);
            return StoreResult::Done;
        }
        return folder_ && folder_->Read(Value(select, 0, 1), bytes) ? StoreResult::Done : StoreResult::NotDone;
    });
}

StoreResult PostgresPictureStore::MarkDeleted(const std::string& id) {
    std::string file;
    StoreResult result = Run(true, [&](PGconn* connection) {
        Result marked = PostgresQuery("UPDATE pictures p SET deleted = true, image = NULL, image_file = NULL"
                                      " FROM (SELECT id, image_file FROM pictures WHERE id = $1 FOR UPDATE) old"
                                      " WHERE p.id = old.id RETURNING old.image_file")
                            .Text(id)
                            .Run(connection);
        if (!Succeeded(marked))
            return Failure(connection, marked);
        if (PQntuples(marked.get()) != 1)
            return StoreResult::NotDone;
        file = Value(marked, 0, 0);
        Result secrets = PostgresQuery("DELETE FROM edit_secrets WHERE picture_id = $1").Text(id).Run(connection);
        return Succeeded(secrets) ? StoreResult::Done : Failure(connection, secrets);
    });
    if (result == StoreResult::Done)
        ReleaseFile(file);
    return result;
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
    std::string name = folder_ ? PictureFolder::NameOf(jpeg) : std::string();
    std::string previous;
    StoreResult result = Run(true, [&](PGconn* connection) {
        if (folder_) {
            StoreResult held = HoldFile(connection, jpeg, name);
            if (held != StoreResult::Done)
                return held;
        }
        PostgresQuery update("UPDATE pictures p SET width = $1, height = $2, bytes = $3, image = $4,"
                             " image_file = NULLIF($5, '')"
                             " FROM (SELECT id, image_file FROM pictures WHERE id = $6 FOR UPDATE) old"
                             " WHERE p.id = old.id AND NOT p.deleted RETURNING old.image_file");
        update.Int(info.width).Int(info.height).Int(static_cast<std::int64_t>(jpeg.size()));
        if (folder_)
            update.Null();
        else
            update.Bytes(jpeg);
        Result updated = update.Text(name).Text(id).Run(connection);
        if (!Succeeded(updated))
            return Failure(connection, updated);
        if (PQntuples(updated.get()) != 1)
            return StoreResult::NotDone;
        previous = Value(updated, 0, 0);
        return StoreResult::Done;
    });
    if (result == StoreResult::Done && previous != name)
        ReleaseFile(previous);
    else if (result != StoreResult::Done)
        ReleaseFile(name);
    return result;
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
    if (folder_ && !folder_->Reachable())
        return StoreResult::Unavailable;
    return Run(false, [&](PGconn* connection) {
        Result select = PostgresQuery("SELECT 1").Run(connection);
        return Succeeded(select) ? StoreResult::Done : Failure(connection, select);
    });
}

bool PostgresPictureStore::MoveBytesToFolder(std::uint64_t& moved, std::string& error) {
    moved = 0;
    if (!folder_) {
        error = "no picture folder to move the pictures to";
        return false;
    }
    for (;;) {
        std::vector<std::string> ids;
        StoreResult listed = Run(false, [&](PGconn* connection) {
            Result select =
                PostgresQuery("SELECT id FROM pictures WHERE image IS NOT NULL ORDER BY id LIMIT 64").Run(connection);
            if (!Succeeded(select))
                return Failure(connection, select);
            for (int row = 0; row < PQntuples(select.get()); ++row)
                ids.push_back(Value(select, row, 0));
            return StoreResult::Done;
        });
        if (listed != StoreResult::Done) {
            error = "cannot list the pictures kept in the database";
            return false;
        }
        if (ids.empty())
            return true;
        for (const std::string& id : ids) {
            // Picture by picture: the file first, then the record names it and drops its bytes. Stopped between the
            // two, a run again writes the same file under the same name.
            StoreResult step = Run(true, [&](PGconn* connection) {
                Result select = PostgresQuery("SELECT image, deleted FROM pictures WHERE id = $1"
                                              " AND image IS NOT NULL FOR UPDATE")
                                    .Text(id)
                                    .BinaryResult()
                                    .Run(connection);
                if (!Succeeded(select))
                    return Failure(connection, select);
                if (PQntuples(select.get()) != 1)
                    return StoreResult::Done; // moved meanwhile by another run
                std::string bytes = Value(select, 0, 0);
                bool deleted = Value(select, 0, 1) != std::string(1, '\0');
                std::string name = deleted ? std::string() : PictureFolder::NameOf(bytes);
                if (!deleted) {
                    StoreResult held = HoldFile(connection, bytes, name);
                    if (held != StoreResult::Done)
                        return held;
                }
                Result update = PostgresQuery("UPDATE pictures SET image = NULL, image_file = NULLIF($1, '')"
                                              " WHERE id = $2")
                                    .Text(name)
                                    .Text(id)
                                    .Run(connection);
                if (!Succeeded(update))
                    return Failure(connection, update);
                ++moved;
                return StoreResult::Done;
            });
            if (step != StoreResult::Done) {
                error = "cannot move picture " + id;
                return false;
            }
        }
    }
}
