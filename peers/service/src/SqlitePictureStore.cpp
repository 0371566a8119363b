#include "SqlitePictureStore.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "Tokens.h"

namespace {
// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, const std::string& text) {
        if (stmt_)
            sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        if (stmt_)
            sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool ChangedOneRow(sqlite3* db, Statement& statement) {
    return statement.Step() == SQLITE_DONE && sqlite3_changes(db) == 1;
}

StoreResult DoneIf(bool done) {
    return done ? StoreResult::Done : StoreResult::NotDone;
}
} // namespace

SqlitePictureStore::SqlitePictureStore() = default;

SqlitePictureStore::~SqlitePictureStore() {
    sqlite3_close(db_);
}

bool SqlitePictureStore::Execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqlitePictureStore::Open(const std::string& dataDir, std::string& error) {
    pictureDir_ = dataDir + "/pictures";
    if (!MakeFolder(dataDir) || !MakeFolder(pictureDir_)) {
        error = "cannot create " + pictureDir_;
        return false;
    }
    std::string dbPath = dataDir + "/glimmet-service.sqlite3";
    if (sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open " + dbPath + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    bool ok = Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=NORMAL") &&
              Execute("CREATE TABLE IF NOT EXISTS pictures ("
                      " id TEXT PRIMARY KEY,"
                      " user_id TEXT NOT NULL,"
                      " upload_key TEXT NOT NULL,"
                      " comment TEXT NOT NULL DEFAULT '',"
                      " created INTEGER NOT NULL,"
                      " file_name TEXT NOT NULL,"
                      " width INTEGER NOT NULL,"
                      " height INTEGER NOT NULL,"
                      " bytes INTEGER NOT NULL,"
                      " deleted INTEGER NOT NULL DEFAULT 0)") &&
              Execute("CREATE TABLE IF NOT EXISTS edit_secrets ("
                      " secret TEXT PRIMARY KEY,"
                      " picture_id TEXT NOT NULL REFERENCES pictures(id),"
                      " expires INTEGER NOT NULL)") &&
              // Finds a repeated upload; an index only, which earlier versions of the service read past.
              Execute("CREATE INDEX IF NOT EXISTS pictures_upload ON pictures (user_id, upload_key)");
    if (!ok) {
        error = std::string("cannot prepare the database: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::string SqlitePictureStore::PathOf(const std::string& fileName) const {
    return pictureDir_ + "/" + fileName;
}

bool SqlitePictureStore::WriteFileAs(const std::string& path, const ByteSource& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && bytes.WriteTo(fd);
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

bool SqlitePictureStore::WriteFile(const std::string& fileName, const std::string& bytes) {
    // Write aside and rename, so that a reader never sees half a picture.
    std::string path = PathOf(fileName);
    std::string temporary = path + ".part";
    if (!WriteFileAs(temporary, bytes))
        return false;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool SqlitePictureStore::ReadFile(const std::string& fileName, std::string& bytes) const {
    std::ifstream in(PathOf(fileName), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

StoreResult SqlitePictureStore::Add(const std::string& userId, const std::string& key, const ByteSource& jpeg,
                                    const PictureInfo& info, std::string& id, bool& replayed) {
    replayed = false;
    // The bytes go to a file aside first, outside the lock; under it the row is inserted and the file renamed into
    // place in one transaction, so that readers and a repeat of this upload see both or neither.
    std::string candidate = NewImageId();
    std::string aside = PathOf(candidate + ".jpg.part");
    if (!WriteFileAs(aside, jpeg))
        return StoreResult::NotDone;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Execute("BEGIN IMMEDIATE")) {
        std::remove(aside.c_str());
        return StoreResult::NotDone;
    }
    std::vector<std::pair<std::string, std::string>> earlier; // id, file name
    {
        Statement select(db_, "SELECT id, file_name FROM pictures WHERE user_id = ? AND upload_key = ?"
                              " AND deleted = 0 AND bytes = ?");
        select.Bind(1, userId).Bind(2, key).Bind(3, static_cast<std::int64_t>(jpeg.Size()));
        while (select.Step() == SQLITE_ROW)
            earlier.emplace_back(select.Text(0), select.Text(1));
    }
    for (const auto& [earlierId, fileName] : earlier) {
        if (jpeg.SameAsFile(PathOf(fileName))) {
            std::remove(aside.c_str());
            id = earlierId;
            replayed = true;
            return DoneIf(Execute("COMMIT"));
        }
    }
    // The primary key refuses an id that is taken; then another is drawn.
    for (int attempt = 0; attempt < 5; ++attempt, candidate = NewImageId()) {
        std::string fileName = candidate + ".jpg";
        Statement insert(db_, "INSERT INTO pictures (id, user_id, upload_key, created, file_name, width, height,"
                              " bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, candidate).Bind(2, userId).Bind(3, key).Bind(4, static_cast<std::int64_t>(std::time(nullptr)));
        insert.Bind(5, fileName).Bind(6, static_cast<std::int64_t>(info.width));
        insert.Bind(7, static_cast<std::int64_t>(info.height)).Bind(8, static_cast<std::int64_t>(jpeg.Size()));
        int result = insert.Step();
        if (result == SQLITE_CONSTRAINT)
            continue;
        if (result != SQLITE_DONE || std::rename(aside.c_str(), PathOf(fileName).c_str()) != 0)
            break;
        if (!Execute("COMMIT")) {
            std::remove(PathOf(fileName).c_str());
            break;
        }
        id = candidate;
        return StoreResult::Done;
    }
    std::remove(aside.c_str());
    Execute("ROLLBACK");
    return StoreResult::NotDone;
}

std::optional<Picture> SqlitePictureStore::FindLocked(const std::string& id, std::string* fileName) {
    Statement select(db_, "SELECT id, user_id, upload_key, comment, created, file_name, width, height, bytes, deleted"
                          " FROM pictures WHERE id = ?");
    select.Bind(1, id);
    if (select.Step() != SQLITE_ROW)
        return std::nullopt;
    Picture picture;
    picture.id = select.Text(0);
    picture.userId = select.Text(1);
    picture.key = select.Text(2);
    picture.comment = select.Text(3);
    picture.created = select.Int(4);
    if (fileName)
        *fileName = select.Text(5);
    picture.width = static_cast<unsigned>(select.Int(6));
    picture.height = static_cast<unsigned>(select.Int(7));
    picture.bytes = static_cast<std::uint64_t>(select.Int(8));
    picture.deleted = select.Int(9) != 0;
    return picture;
}

StoreResult SqlitePictureStore::Find(const std::string& id, std::optional<Picture>& picture) {
    std::lock_guard<std::mutex> lock(mutex_);
    picture = FindLocked(id);
    return StoreResult::Done;
}

StoreResult SqlitePictureStore::Kept(const std::vector<std::string>& ids, std::vector<std::string>& kept) {
    kept.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT 1 FROM pictures WHERE id = ? AND deleted = 0");
    for (const std::string& id : ids) {
        select.Reset();
        if (select.Bind(1, id).Step() == SQLITE_ROW)
            kept.push_back(id);
    }
    return StoreResult::Done;
}

StoreResult SqlitePictureStore::ReadImage(const Picture& picture, std::string& bytes) {
    std::string fileName;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!FindLocked(picture.id, &fileName))
            return StoreResult::NotDone;
    }
    return DoneIf(ReadFile(fileName, bytes));
}

StoreResult SqlitePictureStore::MarkDeleted(const std::string& id) {
    std::string fileName;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Execute("BEGIN IMMEDIATE"))
            return StoreResult::NotDone;
        bool ok = false;
        {
            Statement update(db_, "UPDATE pictures SET deleted = 1 WHERE id = ?");
            Statement select(db_, "SELECT file_name FROM pictures WHERE id = ?");
            Statement secrets(db_, "DELETE FROM edit_secrets WHERE picture_id = ?");
            update.Bind(1, id);
            select.Bind(1, id);
            secrets.Bind(1, id);
            ok = ChangedOneRow(db_, update) && select.Step() == SQLITE_ROW;
            if (ok)
                fileName = select.Text(0);
            ok = ok && secrets.Step() == SQLITE_DONE;
        }
        if (!ok || !Execute("COMMIT")) {
            Execute("ROLLBACK");
            return StoreResult::NotDone;
        }
    }
    if (!fileName.empty())
        std::remove(PathOf(fileName).c_str());
    return StoreResult::Done;
}

StoreResult SqlitePictureStore::SetComment(const std::string& id, const std::string& comment) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement update(db_, "UPDATE pictures SET comment = ? WHERE id = ? AND deleted = 0");
    update.Bind(1, comment).Bind(2, id);
    return DoneIf(ChangedOneRow(db_, update));
}

StoreResult SqlitePictureStore::ReplaceImage(const std::string& id, const std::string& jpeg, const PictureInfo& info) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fileName;
    std::optional<Picture> picture = FindLocked(id, &fileName);
    if (!picture || picture->deleted || !WriteFile(fileName, jpeg))
        return StoreResult::NotDone;
    Statement update(db_, "UPDATE pictures SET width = ?, height = ?, bytes = ? WHERE id = ?");
    update.Bind(1, static_cast<std::int64_t>(info.width)).Bind(2, static_cast<std::int64_t>(info.height));
    update.Bind(3, static_cast<std::int64_t>(jpeg.size())).Bind(4, id);
    return DoneIf(ChangedOneRow(db_, update));
}

StoreResult SqlitePictureStore::AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement prune(db_, "DELETE FROM edit_secrets WHERE expires < ?");
    prune.Bind(1, static_cast<std::int64_t>(std::time(nullptr))).Step();
    Statement insert(db_, "INSERT INTO edit_secrets (secret, picture_id, expires) VALUES (?, ?, ?)");
    insert.Bind(1, secret).Bind(2, id).Bind(3, expires);
    return DoneIf(insert.Step() == SQLITE_DONE);
}

StoreResult SqlitePictureStore::IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now,
                                                  bool& valid) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT picture_id, expires FROM edit_secrets WHERE secret = ?");
    select.Bind(1, secret);
    valid = select.Step() == SQLITE_ROW && select.Text(0) == id && select.Int(1) >= now;
    return StoreResult::Done;
}

StoreResult SqlitePictureStore::CountStored(std::uint64_t& count) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT count(*) FROM pictures WHERE deleted = 0");
    if (select.Step() != SQLITE_ROW)
        return StoreResult::NotDone;
    count = static_cast<std::uint64_t>(select.Int(0));
    return StoreResult::Done;
}

StoreResult SqlitePictureStore::Ping() {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT 1");
    struct stat folder {};
    return select.Step() == SQLITE_ROW && stat(pictureDir_.c_str(), &folder) == 0 ? StoreResult::Done
                                                                                  : StoreResult::Unavailable;
}
