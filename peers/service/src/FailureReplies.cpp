#include "FailureReplies.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "Admin.h"
#include "RequestLog.h"

using Json = nlohmann::ordered_json;

namespace {
// The huge reply: one JSON object whose link is padded to the requested size.
class HugeBody {
public:
    explicit HugeBody(size_t size) : size_(size) {}
    size_t Size() const { return size_; }
    char At(size_t offset) const {
        static const std::string head = "{\"success\":{\"image_id\":\"huge\",\"text\":\"http://";
        static const std::string tail = "\"}}";
        if (offset < head.size())
            return head[offset];
        if (offset >= size_ - tail.size())
            return tail[offset - (size_ - tail.size())];
        return 'x';
    }

private:
    size_t size_;
};

bool AnswersForReal(Behaviour behaviour) {
    return behaviour == Behaviour::Normal || behaviour == Behaviour::Pretty || behaviour == Behaviour::Dotted;
}

// An accepted upload's id and link end in ".jpg", as those of a server with dotted names do.
void Dot(ServiceReply& reply) {
    if (!reply.json.contains("success"))
        return;
    Json& success = reply.json["success"];
    success["image_id"] = success.value("image_id", "") + ".jpg";
    success["text"] = success.value("text", "") + ".jpg";
    reply.note = "dotted " + reply.note;
}

class ForcedGoneStore : public PictureStore {
public:
    ForcedGoneStore(PictureStore& store, const FailureModes& modes) : store_(store), modes_(modes) {}

    StoreResult Kept(const std::vector<std::string>& ids, std::vector<std::string>& kept) override {
        std::vector<std::string> asked;
        for (const std::string& id : ids)
            if (!modes_.IsForcedGone(id))
                asked.push_back(id);
        return store_.Kept(asked, kept);
    }

    StoreResult Add(const std::string& userId, const std::string& key, const ByteSource& jpeg, const PictureInfo& info,
                    std::string& id, bool& replayed) override {
        return store_.Add(userId, key, jpeg, info, id, replayed);
    }
    StoreResult Find(const std::string& id, std::optional<Picture>& picture) override {
        return store_.Find(id, picture);
    }
    StoreResult ReadImage(const Picture& picture, std::string& bytes) override {
        return store_.ReadImage(picture, bytes);
    }
    StoreResult MarkDeleted(const std::string& id) override { return store_.MarkDeleted(id); }
    StoreResult SetComment(const std::string& id, const std::string& comment) override {
        return store_.SetComment(id, comment);
    }
    StoreResult ReplaceImage(const std::string& id, const std::string& jpeg, const PictureInfo& info) override {
        return store_.ReplaceImage(id, jpeg, info);
    }
    StoreResult AddEditSecret(const std::string& secret, const std::string& id, std::int64_t expires) override {
        return store_.AddEditSecret(secret, id, expires);
    }
    StoreResult IsEditSecretValid(const std::string& secret, const std::string& id, std::int64_t now,
                                  bool& valid) override {
        return store_.IsEditSecretValid(secret, id, now, valid);
    }
    StoreResult CountStored(std::uint64_t& count) override { return store_.CountStored(count); }
    StoreResult Ping() override { return store_.Ping(); }

private:
    PictureStore& store_;
    const FailureModes& modes_;
};
} // namespace

FailureReplies::FailureReplies(FailureModes& modes, RecordedRequests* recorded, int stallSeconds, Handler handler)
    : modes_(modes), recorded_(recorded), stallSeconds_(stallSeconds), handler_(std::move(handler)) {}

void FailureReplies::Serve(const ServiceRequest& request, httplib::Response& res) {
    FailureRule rule = modes_.Take(request.endpoint);
    if (recorded_)
        recorded_->Add(request, BehaviourName(rule.behaviour));
    if (!AnswersForReal(rule.behaviour))
        return SendFailure(request.endpoint, rule, res);
    ServiceReply reply = handler_(request);
    if (rule.behaviour == Behaviour::Dotted && request.endpoint == Endpoint::Upload)
        Dot(reply);
    bool pretty = rule.behaviour == Behaviour::Pretty;
    Note(pretty ? "pretty " + reply.note : reply.note);
    SendReply(res, reply, pretty);
}

void FailureReplies::SendFailure(Endpoint endpoint, const FailureRule& rule, httplib::Response& res) {
    std::string name = BehaviourName(rule.behaviour);
    Note(rule.argument.empty() || rule.behaviour == Behaviour::Raw || rule.behaviour == Behaviour::Refuse
             ? name
             : name + ":" + rule.argument);
    res.status = 200;
    switch (rule.behaviour) {
    case Behaviour::Normal:
    case Behaviour::Pretty:
    case Behaviour::Dotted:
        break;
    case Behaviour::Refuse: {
        std::string text = !rule.argument.empty() ? rule.argument
                           : endpoint == Endpoint::Upload ? "Сервис временно не принимает изображения"
                                                          : "Сервис временно не выполняет запросы";
        res.set_content(Dump(Json{{"error", Json{{"text", text}}}}), kJsonType);
        break;
    }
    case Behaviour::Raw:
        res.set_content(rule.argument, kJsonType);
        break;
    case Behaviour::Garbage:
        res.set_content("<!DOCTYPE html>\n<html><head><title>Maintenance</title></head><body><h1>Down for "
                        "maintenance</h1><p>Please come back later.</p></body></html>\n",
                        kHtmlType);
        break;
    case Behaviour::Empty:
        res.set_content("", kJsonType);
        break;
    case Behaviour::HttpError:
        res.status = rule.argument.empty() ? 500 : std::stoi(rule.argument);
        res.set_content("HTTP error " + std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
        break;
    case Behaviour::Huge: {
        HugeBody huge(rule.argument.empty() ? size_t{32} << 20 : std::stoull(rule.argument));
        res.set_content_provider(huge.Size(), kJsonType, [huge](size_t offset, size_t length, httplib::DataSink& sink) {
            std::string chunk(std::min<size_t>(length, 65536), '\0');
            for (size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = huge.At(offset + i);
            return sink.write(chunk.data(), chunk.size());
        });
        break;
    }
    case Behaviour::Stall:
        modes_.Stall(std::chrono::seconds(rule.argument.empty() ? stallSeconds_ : std::stoi(rule.argument)));
        [[fallthrough]];
    case Behaviour::Drop:
        // Promise a body, send the start of one and close: httplib ends the connection when the provider fails.
        res.set_content_provider(64, kJsonType, [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0)
                sink.write("{\"success\":{\"image_id\":", 23);
            return false;
        });
        break;
    }
}

std::unique_ptr<PictureStore> WithForcedGone(PictureStore& store, const FailureModes& modes) {
    return std::make_unique<ForcedGoneStore>(store, modes);
}
