#pragma once
// The JSON the service reads from its clients: the history check's "history" part, the comment request's "comment"
// part and the editor's comment body, each checked for size and nesting before it is parsed and then read into plain
// fields, so that the handlers only look things up.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

constexpr std::size_t kHistoryPartLimit = std::size_t{8} << 20;
constexpr std::size_t kCommentPartLimit = 128 * 1024;
// The longest comment a picture keeps, in bytes.
constexpr std::size_t kCommentLimit = 16384;
constexpr std::size_t kHistoryIdLimit = 100000;
constexpr int kJsonDepthLimit = 8;

// True when brackets outside strings nest no deeper than `limit`. Checked before parsing: a text of nothing but
// opening brackets would otherwise become one tree node per byte.
bool NestsWithin(const std::string& text, int limit);
// The text as JSON when it nests within kJsonDepthLimit and is one JSON value (no NUL byte anywhere); a discarded
// value otherwise.
nlohmann::ordered_json ParseBounded(const std::string& text);
// The member of that name when it is a string, else null.
const std::string* StringMember(const nlohmann::ordered_json& object, const char* name);

// {"user":{"id":U},"image":[{"id":A},...]}; other members are ignored.
struct HistoryCheckRequest {
    std::string userId;
    std::vector<std::string> imageIds; // as sent, in order
};
enum class HistoryCheckFault { None, NotAnObject, NoUserObject, BadUserId, NoImageArray, TooManyIds, EntryWithoutId };
HistoryCheckFault ReadHistoryCheck(const std::string& part, HistoryCheckRequest& request);

// {"user_id":U,"picture_id":I,"key":K,"comment":C}, all four strings.
struct CommentRequest {
    std::string userId;
    std::string pictureId;
    std::string key;
    std::string comment;
};
enum class CommentFault { None, NotAnObject, NotStrings };
CommentFault ReadCommentRequest(const std::string& part, CommentRequest& request);

// The editor's {"secret":S,"comment":C}: false unless it is an object of at most kCommentPartLimit bytes with both.
struct EditorComment {
    std::string secret;
    std::string comment;
};
bool ReadEditorComment(const std::string& body, EditorComment& request);
