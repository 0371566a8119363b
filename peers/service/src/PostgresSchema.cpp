#include "PostgresSchema.h"

#include <cstdlib>
#include <iterator>

#include "PostgresQuery.h"

namespace {
// Migration N (from 1) brings version N-1 to N. Append; never change one that has shipped.
const char* const kMigrations[] = {
    "CREATE TABLE pictures ("
    " id text PRIMARY KEY,"
    " user_id text NOT NULL,"
    " upload_key text NOT NULL,"
    " comment text NOT NULL DEFAULT '',"
    " created bigint NOT NULL,"
    " width integer NOT NULL,"
    " height integer NOT NULL,"
    " bytes bigint NOT NULL,"
    " deleted boolean NOT NULL DEFAULT false,"
    " image bytea);"
    // JPEG bytes do not compress: store them out of line without trying.
    "ALTER TABLE pictures ALTER COLUMN image SET STORAGE EXTERNAL;"
    "CREATE INDEX pictures_upload ON pictures (user_id, upload_key);"
    "CREATE TABLE edit_secrets ("
    " secret text PRIMARY KEY,"
    " picture_id text NOT NULL REFERENCES pictures (id),"
    " expires bigint NOT NULL);"
    "CREATE INDEX edit_secrets_picture ON edit_secrets (picture_id);"
    "CREATE INDEX edit_secrets_expires ON edit_secrets (expires);",
    // The picture folder: a picture's bytes are either in `image` or in the file named `image_file`.
    "ALTER TABLE pictures ADD COLUMN image_file text;"
    "CREATE INDEX pictures_image_file ON pictures (image_file) WHERE image_file IS NOT NULL;",
};
constexpr int kVersion = static_cast<int>(std::size(kMigrations));
// The advisory lock every instance takes to migrate; any number the service does not use for anything else.
constexpr const char* kLockKey = "7318620001";

bool Step(PGconn* connection, PostgresQuery query, std::string& error, PostgresQuery::Result* out = nullptr) {
    PostgresQuery::Result result = query.Run(connection);
    if (!Succeeded(result)) {
        error = PQerrorMessage(connection);
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return false;
    }
    if (out)
        *out = std::move(result);
    return true;
}
} // namespace

bool MigrateSchema(PGconn* connection, std::string& error) {
    PostgresQuery::Result version;
    bool ok = Step(connection, PostgresQuery("BEGIN"), error) &&
              Step(connection, PostgresQuery("SELECT pg_advisory_xact_lock($1::bigint)").Text(kLockKey), error) &&
              Step(connection, PostgresQuery("CREATE TABLE IF NOT EXISTS glimmet_schema (version integer NOT NULL)"),
                   error) &&
              Step(connection, PostgresQuery("SELECT version FROM glimmet_schema"), error, &version);
    int current = 0;
    if (ok && PQntuples(version.get()) == 0)
        ok = Step(connection, PostgresQuery("INSERT INTO glimmet_schema (version) VALUES (0)"), error);
    else if (ok)
        current = std::atoi(PQgetvalue(version.get(), 0, 0));
    if (ok && current > kVersion) {
        error = "the database has schema version " + std::to_string(current) + ", newer than this service's " +
                std::to_string(kVersion);
        ok = false;
    }
    for (int next = current + 1; ok && next <= kVersion; ++next)
        ok = Step(connection, PostgresQuery(kMigrations[next - 1]), error) &&
             Step(connection, PostgresQuery("UPDATE glimmet_schema SET version = $1").Int(next), error);
    if (ok)
        ok = Step(connection, PostgresQuery("COMMIT"), error);
    if (!ok) {
        PQclear(PQexec(connection, "ROLLBACK"));
        error = "cannot prepare the database: " + error;
    }
    return ok;
}
