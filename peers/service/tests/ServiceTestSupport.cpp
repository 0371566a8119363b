#include "ServiceTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <libpq-fe.h>

#include <fstream>

#include "Tokens.h"

std::string MakeJpeg(unsigned width, unsigned height, int shade) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<unsigned char> row(width * 3);
    while (encoder.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / width);
            row[x * 3 + 1] = static_cast<unsigned char>(encoder.next_scanline * 255 / height);
            row[x * 3 + 2] = static_cast<unsigned char>(shade);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string jpeg(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return jpeg;
}

namespace {
// Quoted-printable as a form encoder writes ASCII values: '=' and anything outside printable ASCII escaped.
std::string QuotedPrintable(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (c == '=' || c < 32 || c > 126) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "=%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
} // namespace

ClientForm& ClientForm::Field(const std::string& name, const std::string& value) {
    body_ += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
             "\"\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
             QuotedPrintable(value) + "\r\n";
    return *this;
}

ClientForm& ClientForm::JsonPart(const std::string& name, const std::string& text) {
    body_ += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
             "\"\r\nContent-Type: application/json; charset=utf-8\r\nContent-Transfer-Encoding: binary\r\n\r\n" + text +
             "\r\n";
    return *this;
}

ClientForm& ClientForm::FilePart(const std::string& name, const std::string& fileName, const std::string& bytes) {
    body_ += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
             fileName + "\"\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" + bytes + "\r\n";
    return *this;
}

ClientForm UploadForm(const std::string& userId, const std::string& key, const std::string& jpeg) {
    return ClientForm()
        .Field("UserID", userId)
        .Field("key", key)
        .Field("format", "json")
        .FilePart("img", "Сохраненное изображение 2026-12-24 05.20.00.jpg", jpeg);
}

ClientForm HistoryForm(const std::string& userId, const std::vector<std::string>& ids) {
    Json images = Json::array();
    for (const std::string& id : ids)
        images.push_back(Json{{"id", id}});
    return ClientForm().JsonPart("history", Json{{"user", Json{{"id", userId}}}, {"image", images}}.dump());
}

ClientForm DeleteForm(const std::string& userId, const std::string& imageId, const std::string& key) {
    return ClientForm().Field("UserID", userId).Field("image", imageId).Field("key", key).Field("format", "json");
}

ClientForm CommentForm(const std::string& userId, const std::string& imageId, const std::string& key,
                       const std::string& comment) {
    Json body;
    body["user_id"] = userId;
    body["picture_id"] = imageId;
    body["key"] = key;
    body["comment"] = comment;
    return ClientForm().JsonPart("comment", body.dump());
}

ClientForm EditForm(const std::string& userId, const std::string& imageId, const std::string& key) {
    return ClientForm().Field("user_id", userId).Field("picture_id", imageId).Field("key", key);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glimmet-service-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

size_t FilesIn(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

ServiceOptions TestOptions() {
    ServiceOptions options;
    options.admin = true;
    return options;
}

namespace {
// The file naming the fixture's server: GLIMMET_TEST_POSTGRES, or GLIMMET_TEST_POSTGRES_FOLDER for the runs with
// the pictures in a folder.
const char* PostgresAddressFile() {
    for (const char* name : {"GLIMMET_TEST_POSTGRES", "GLIMMET_TEST_POSTGRES_FOLDER"}) {
        const char* file = std::getenv(name);
        if (file && *file)
            return file;
    }
    return nullptr;
}

std::string PostgresServer() {
    const char* file = PostgresAddressFile();
    if (!file)
        return {};
    std::ifstream in(file);
    std::string url;
    std::getline(in, url);
    if (url.empty())
        throw std::runtime_error(std::string("no PostgreSQL address in ") + file + ": did postgres.setup run?");
    return url;
}
} // namespace

bool OnPostgres() {
    return PostgresAddressFile() != nullptr;
}

bool OnPictureFolder() {
    const char* file = std::getenv("GLIMMET_TEST_POSTGRES_FOLDER");
    return file && *file;
}

bool TestDatabase::Administer(const std::string& sql, const std::string& database) {
    PGconn* connection = PQconnectdb((PostgresServer() + "/" + database).c_str());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(connection, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
    }
    if (!ok)
        ADD_FAILURE() << sql << ": " << PQerrorMessage(connection);
    PQfinish(connection);
    return ok;
}

std::string TestDatabase::Query(const std::string& sql) const {
    PGconn* connection = PQconnectdb(Url().c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    std::string value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
        value = PQgetvalue(result, 0, 0);
    else
        ADD_FAILURE() << sql << ": " << PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    return value;
}

TestDatabase::TestDatabase() : name_("glimmet_test_" + NewImageId()) {
    // The name is ours (lower-case letters and digits), the only text that goes into these statements.
    if (!Administer("CREATE DATABASE " + name_))
        throw std::runtime_error("cannot create the test database");
}

TestDatabase::~TestDatabase() {
    Administer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

std::string TestDatabase::Url(const std::string& password) const {
    std::string server = PostgresServer();
    if (!password.empty())
        server.insert(server.find('@'), ":" + password);
    return server + "/" + name_;
}

TestService::TestService(ServiceOptions options) {
    options.host = "127.0.0.1";
    options.port = 0;
    options.dataDir = data_.Path() + "/data";
    if (OnPostgres() && options.database.empty()) {
        database_ = std::make_unique<TestDatabase>();
        options.database = database_->Url();
        if (OnPictureFolder())
            options.pictureFolder = PictureFolderDir();
    }
    service_ = std::make_unique<Service>(options, [this](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex_);
        log_.push_back(line);
    });
    std::string error;
    if (!service_->Bind(error))
        throw std::runtime_error("service did not start: " + error);
    // The socket already listens: connections wait in its backlog until Run accepts them.
    thread_ = std::thread([this] { service_->Run(); });
}

TestService::~TestService() {
    service_->Stop();
    thread_.join();
}

std::unique_ptr<httplib::Client> TestService::Client(std::chrono::milliseconds readTimeout) const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", service_->Port());
    client->set_connection_timeout(std::chrono::seconds(3));
    client->set_read_timeout(readTimeout);
    client->set_write_timeout(std::chrono::seconds(10));
    return client;
}

httplib::Result TestService::Post(const std::string& path, const ClientForm& form) const {
    return Client()->Post(path.c_str(), form.Body(), ClientForm::ContentType().c_str());
}

Json TestService::PostJson(const std::string& path, const ClientForm& form) const {
    httplib::Result result = Post(path, form);
    if (!result || result->status != 200)
        return nullptr;
    Json reply = Json::parse(result->body, nullptr, false);
    return reply.is_discarded() ? Json() : reply;
}

std::string TestService::Upload(const std::string& userId, const std::string& key, int shade) const {
    Json reply = PostJson("/upload/", UploadForm(userId, key, MakeJpeg(32, 24, shade)));
    if (!reply.contains("success"))
        return {};
    return reply["success"].value("image_id", "");
}

std::uint64_t TestService::StoredPictures() {
    std::uint64_t count = 0;
    EXPECT_EQ(service_->Store().CountStored(count), StoreResult::Done);
    if (!database_) {
        EXPECT_EQ(FilesIn(DataDir() + "/pictures"), count);
    }
    return count;
}

std::vector<std::string> TestService::LogLines() {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
}

std::string ErrorCode(const Json& reply) {
    if (!reply.is_object() || !reply.contains("error") || !reply["error"].is_object())
        return {};
    return reply["error"].value("code", "");
}
