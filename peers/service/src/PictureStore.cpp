#include "PictureStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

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
} // namespace

PictureStore::PictureStore() = default;

PictureStore::~PictureStore() {
    sqlite3_close(db_);
}

bool PictureStore::Execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PictureStore::Open(const std::string& dataDir, std::string& error) {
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
                      " expires INTEGER NOT NULL)");
    if (!ok) {
        error = std::string("cannot prepare the database: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::string PictureStore::PathOf(const std::string& fileName) const {
    return pictureDir_ + "/" + fileName;
}

bool PictureStore::WriteFile(const std::string& fileName, const std::string& bytes) {
    // Write aside and rename, so that a reader never sees half a picture.
    std::string path = PathOf(fileName);
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool PictureStore::Add(const std::string& userId, const std::string& key, const std::string& jpeg, const JpegInfo& info,
                       std::string& id) {
    // The row claims the id first (the primary key refuses a repeat), then the file is written.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string candidate = NewImageId();
        std::string fileName = candidate + ".jpg";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Statement insert(db_, "INSERT INTO pictures (id, user_id, upload_key, created, file_name, width, height,"
                                  " bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            insert.Bind(1, candidate)
                .Bind(2, userId)
                .Bind(3, key)
                .Bind(4, static_cast<std::int64_t>(std::time(nullptr)));
            insert.Bind(5, fileName).Bind(6, static_cast<std::int64_t>(info.width));
            insert.Bind(7, static_cast<std::int64_t>(info.height)).Bind(8, static_cast<std::int64_t>(jpeg.size()));
            int result = insert.Step();
            if (result == SQLITE_CONSTRAINT)
                continue;
            if (result != SQLITE_DONE)
                return false;
        }
        if (!WriteFile(fileName, jpeg)) {
            std::lock_guard<std::mutex> lock(mutex_);
            Statement remove(db_, "DELETE FROM pictures WHERE id = ?");
            remove.Bind(1, candidate).Step();
            return false;
        }
        id = candidate;
        return true;
    }
    return false;
}

std::optional<Picture> PictureStore::Find(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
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
    picture.fileName = select.Text(5);
    picture.width = static_cast<unsigned>(select.Int(6));
    picture.height = static_cast<unsigned>(select.Int(7));
    picture.bytes = static_cast<std::uint64_t>(select.Int(8));
    picture.deleted = select.Int(9) != 0;
    return picture;
}

bool PictureStore::ReadImage(const Picture& picture, std::string& bytes) {
    std::ifstream in(PathOf(picture.fileName), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

bool PictureStore::MarkDeleted(const std::string& id) {
    std::string fileName;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement update(db_, "UPDATE pictures SET deleted = 1 WHERE id = ?");
        update.Bind(1, id);
        if (!ChangedOneRow(db_, update))
            return false;
        Statement select(db_, "SELECT file_name FROM pictures WHERE id = ?");
        select.Bind(1, id);
        if (select.Step() == SQLITE_ROW)
            fileName = select.Text(0);
        Statement secrets(db_, "DELETE FROM edit_secrets WHERE picture_id = ?");
        secrets.Bind(1, id).Step();
    }
    if (!fileName.empty())
        std::remove(PathOf(fileName).c_str());
    return true;
}

bool PictureStore::SetComment(const std::string& id, const std::string& comment) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement update(db_, "UPDATE pictures SET comment = ? WHERE id = ? AND deleted = 0");
    update.Bind(1, comment).Bind(2, id);
    return ChangedOneRow(db_, update);
}

bool PictureStore::ReplaceImage(const std::string& id, const std::string& jpeg, const JpegInfo& info) {
    std::optional<Picture> picture = Find(id);
    if (!picture || picture->deleted || !WriteFile(picture->fileName, jpeg))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Statement update(db_, "UPDATE pictures SET width = ?, height = ?, bytes = ? WHERE id = ?");
    update.Bind(1, static_cast<std::int64_t>(info.width)).Bind(2, static_cast<std::int64_t>(info.height));
    update.Bind(3, static_cast<std::int64_t>(jpeg.size())).Bind(4, id);
    return ChangedOneRow(db_, update);
}

bool PictureStore::AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement prune(db_, "DELETE FROM edit_secrets WHERE expires < ?");
    prune.Bind(1, static_cast<std::int64_t>(std::time(nullptr))).Step();
    Statement insert(db_, "INSERT INTO edit_secrets (secret, picture_id, expires) VALUES (?, ?, ?)");
    insert.Bind(1, secret).Bind(2, id).Bind(3, expires);
    return insert.Step() == SQLITE_DONE;
}

bool PictureStore::IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Statement select(db_, "SELECT picture_id, expires FROM edit_secrets WHERE secret = ?");
    select.Bind(1, secret);
    return select.Step() == SQLITE_ROW && select.Text(0) == id && select.Int(1) >= now;
}
