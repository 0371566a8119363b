#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Service.h"

using Json = nlohmann::ordered_json;

constexpr const char* kUser = "0123456789ABCDEF";
constexpr const char* kOtherUser = "FEDCBA9876543210";
constexpr const char* kKey = "1804289383";

// A small JPEG made with libjpeg; `shade` changes its pixels so that two pictures differ.
std::string MakeJpeg(unsigned width, unsigned height, int shade = 0);

// A multipart/form-data body laid out as the Glimmet client lays it out: plain fields as text/plain in
// quoted-printable, JSON parts as application/json in UTF-8, the picture as an image/jpeg file part.
class ClientForm {
public:
    ClientForm& Field(const std::string& name, const std::string& value);
    ClientForm& JsonPart(const std::string& name, const std::string& text);
    ClientForm& FilePart(const std::string& name, const std::string& fileName, const std::string& bytes);
    std::string Body() const { return body_ + "--" + kBoundary + "--\r\n"; }
    static std::string ContentType() { return std::string("multipart/form-data; boundary=") + kBoundary; }

private:
    static constexpr const char* kBoundary = "--------GlimmetFormBoundary7MA4YWxkTrZu0gW";
    std::string body_;
};

// The five requests with the client's parts, in the client's order.
ClientForm UploadForm(const std::string& userId, const std::string& key, const std::string& jpeg);
ClientForm HistoryForm(const std::string& userId, const std::vector<std::string>& ids);
ClientForm DeleteForm(const std::string& userId, const std::string& imageId, const std::string& key);
ClientForm CommentForm(const std::string& userId, const std::string& imageId, const std::string& key,
                       const std::string& comment);
ClientForm EditForm(const std::string& userId, const std::string& imageId, const std::string& key);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

size_t FilesIn(const std::string& folder);

// The defaults of the service with its admin endpoints on.
ServiceOptions TestOptions();

// The backend the tests run against: PostgreSQL when GLIMMET_TEST_POSTGRES names the file in which the fixture
// glimmet_postgres (postgres.sh) wrote its server's address, SQLite and a data folder otherwise.
bool OnPostgres();
// On PostgreSQL with the pictures' bytes in a folder: GLIMMET_TEST_POSTGRES_FOLDER in place of GLIMMET_TEST_POSTGRES.
bool OnPictureFolder();

// A database of its own on the fixture's server, dropped again by the destructor.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    const std::string& Name() const { return name_; }
    // postgresql://USER@HOST:PORT/NAME, or with `password` put in as the user's password.
    std::string Url(const std::string& password = {}) const;
    // Runs statements as the fixture's superuser on its maintenance database or on `database`; false with a failure
    // recorded.
    static bool Administer(const std::string& sql, const std::string& database = "postgres");
    // The first value of a query's first row in this database, empty with a failure recorded when there is none.
    std::string Query(const std::string& sql) const;

private:
    std::string name_;
};

// The service in this process on a free loopback port with its own data folder or, on PostgreSQL, its own database;
// stopped and removed again by the destructor.
class TestService {
public:
    explicit TestService(ServiceOptions options = TestOptions());
    ~TestService();

    Service& Get() { return *service_; }
    const std::string& Url() const { return service_->PublicUrl(); }
    std::string DataDir() const { return data_.Path() + "/data"; }
    // The shared picture folder, when OnPictureFolder.
    std::string PictureFolderDir() const { return data_.Path() + "/shared-pictures"; }
    const TestDatabase* Database() const { return database_.get(); }
    // The database's name on PostgreSQL, empty on SQLite.
    std::string DatabaseName() const { return database_ ? database_->Name() : std::string(); }
    // Pictures whose bytes are kept (deleted ones not); on SQLite also checks that just as many files are there.
    std::uint64_t StoredPictures();
    std::unique_ptr<httplib::Client> Client(std::chrono::milliseconds readTimeout = std::chrono::seconds(10)) const;

    httplib::Result Post(const std::string& path, const ClientForm& form) const;
    // The reply of a request as JSON; null when it did not come or is not JSON.
    Json PostJson(const std::string& path, const ClientForm& form) const;
    // Uploads a picture and returns its id (empty when refused).
    std::string Upload(const std::string& userId = kUser, const std::string& key = kKey, int shade = 0) const;
    std::vector<std::string> LogLines();

private:
    TempDir data_;
    std::unique_ptr<TestDatabase> database_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<Service> service_;
    std::thread thread_;
};

// The error code of a refusal reply, or "" when the reply is not one.
std::string ErrorCode(const Json& reply);
