#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FailureModes.h"
#include "Multipart.h"
#include "Options.h"
#include "PictureStore.h"

struct ServiceReply;

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

// The reference image-hosting service: the client's five requests, the pages behind its links and, when asked for,
// the /admin/ control endpoints that switch failure replies and show what the client sent.
class Service {
public:
    using LogSink = std::function<void(const std::string& line)>;

    explicit Service(ServiceOptions options, LogSink log = nullptr);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the data folder and binds the listening socket; false with the reason when either fails.
    [[nodiscard]] bool Bind(std::string& error);
    int Port() const { return port_; }
    const std::string& PublicUrl() const { return publicUrl_; }
    // Where the pictures are kept, for the start-up line: the data folder or the database, never a password.
    const std::string& StorageDescription() const { return storageDescription_; }
    PictureStore& Store() { return *store_; }
    FailureModes& Modes() { return modes_; }

    // Serves until Stop; call once, after Bind.
    bool Run();
    // Ends stalled requests and the server; Run returns soon after. Safe from any thread, more than once.
    void Stop();

private:
    void Route();
    void HandleRequest(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader);
    ServiceReply Upload(const std::vector<MultipartPart>& parts);
    ServiceReply HistoryCheck(const std::vector<MultipartPart>& parts);
    ServiceReply Delete(const std::vector<MultipartPart>& parts);
    ServiceReply SetComment(const std::vector<MultipartPart>& parts);
    ServiceReply EditLink(const std::vector<MultipartPart>& parts);
    void SendFailure(Endpoint endpoint, const FailureRule& rule, httplib::Response& res);

    // Finds the picture a page shows; on Unavailable the 503 page is already sent.
    StoreResult FindForPage(const std::string& id, std::optional<Picture>& picture, httplib::Response& res);
    void PicturePage(const httplib::Request& req, httplib::Response& res);
    void RawImage(const httplib::Request& req, httplib::Response& res);
    void Editor(const httplib::Request& req, httplib::Response& res);
    void EditorSave(bool image, const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);
    void Admin(const std::string& action, const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader* reader);

    void Record(nlohmann::ordered_json record);
    void Log(const httplib::Request& req, const httplib::Response& res);

    ServiceOptions options_;
    LogSink log_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<PictureStore> store_;
    std::string storageDescription_;
    FailureModes modes_;
    int port_ = 0;
    std::string publicUrl_;

    std::mutex recordMutex_;
    std::deque<nlohmann::ordered_json> recorded_; // the latest service requests, for /admin/requests

    std::mutex runMutex_;
    std::condition_variable runEnded_;
    bool running_ = false;
    bool stopping_ = false;
};
