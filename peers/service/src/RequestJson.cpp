#include "RequestJson.h"

#include "Tokens.h"

using Json = nlohmann::ordered_json;

namespace {
// The text as a JSON object when it is at most `limit` bytes, nests within the depth limit and parses as one.
bool ParseObject(const std::string& text, std::size_t limit, Json& object) {
    if (text.size() > limit)
        return false;
    object = ParseBounded(text);
    return !object.is_discarded() && object.is_object();
}
} // namespace

bool NestsWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

Json ParseBounded(const std::string& text) {
    // nlohmann takes a NUL byte for the end of the input, which would let anything follow the value; JSON has no
    // place for one.
    if (text.find('\0') != std::string::npos || !NestsWithin(text, kJsonDepthLimit))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

const std::string* StringMember(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

HistoryCheckFault ReadHistoryCheck(const std::string& part, HistoryCheckRequest& request) {
    Json history;
    if (!ParseObject(part, kHistoryPartLimit, history))
        return HistoryCheckFault::NotAnObject;
    auto user = history.find("user");
    if (user == history.end() || !user->is_object())
        return HistoryCheckFault::NoUserObject;
    const std::string* userId = StringMember(*user, "id");
    if (!userId || !IsUserId(*userId))
        return HistoryCheckFault::BadUserId;
    auto images = history.find("image");
    if (images == history.end() || !images->is_array())
        return HistoryCheckFault::NoImageArray;
    if (images->size() > kHistoryIdLimit)
        return HistoryCheckFault::TooManyIds;
    request.userId = *userId;
    request.imageIds.clear();
    request.imageIds.reserve(images->size());
    for (const Json& image : *images) {
        const std::string* id = image.is_object() ? StringMember(image, "id") : nullptr;
        if (!id)
            return HistoryCheckFault::EntryWithoutId;
        request.imageIds.push_back(*id);
    }
    return HistoryCheckFault::None;
}

CommentFault ReadCommentRequest(const std::string& part, CommentRequest& request) {
    Json json;
    if (!ParseObject(part, kCommentPartLimit, json))
        return CommentFault::NotAnObject;
    const std::string* userId = StringMember(json, "user_id");
    const std::string* pictureId = StringMember(json, "picture_id");
    const std::string* key = StringMember(json, "key");
    const std::string* comment = StringMember(json, "comment");
    if (!userId || !pictureId || !key || !comment)
        return CommentFault::NotStrings;
    request = {*userId, *pictureId, *key, *comment};
    return CommentFault::None;
}

bool ReadEditorComment(const std::string& body, EditorComment& request) {
    Json json;
    if (!ParseObject(body, kCommentPartLimit, json))
        return false;
    const std::string* secret = StringMember(json, "secret");
    const std::string* comment = StringMember(json, "comment");
    if (!secret || !comment)
        return false;
    request = {*secret, *comment};
    return true;
}
