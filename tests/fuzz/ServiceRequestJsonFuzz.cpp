// The reference service's reading of the JSON its clients send (the history check, the comment request and the
// editor's comment): the nesting guard agrees with the real depth of every valid text, a bounded parse succeeds
// exactly for valid texts within the depth limit, and each reader's fields are the very members nlohmann reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "RequestJson.h"
#include "Tokens.h"

namespace {
using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects in a valid text, read without building a tree.
struct DepthCounter : nlohmann::json_sax<Json> {
    int depth = 0;
    int deepest = 0;
    bool Open() {
        deepest = std::max(deepest, ++depth);
        return true;
    }
    bool Close() {
        --depth;
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

const Json* Member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

void CheckMember(const Json& object, const char* name, const std::string& read) {
    const Json* member = Member(object, name);
    FUZZ_CHECK(member && member->is_string() && member->get<std::string>() == read);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DepthCounter counter;
    // nlohmann stops at a NUL byte as at the end of the text; JSON has no NUL outside escapes.
    const bool valid = Json::sax_parse(text, &counter) && text.find('\0') == std::string::npos;
    const bool nests = NestsWithin(text, kJsonDepthLimit);
    if (valid)
        FUZZ_CHECK(nests == (counter.deepest <= kJsonDepthLimit));
    const Json bounded = ParseBounded(text);
    FUZZ_CHECK(bounded.is_discarded() == !(valid && nests));
    if (bounded.is_discarded())
        return 0;

    HistoryCheckRequest history;
    if (ReadHistoryCheck(text, history) == HistoryCheckFault::None) {
        FUZZ_CHECK(bounded.is_object() && IsUserId(history.userId));
        CheckMember(*Member(bounded, "user"), "id", history.userId);
        const Json& images = *Member(bounded, "image");
        FUZZ_CHECK(images.size() == history.imageIds.size() && images.size() <= kHistoryIdLimit);
        for (std::size_t i = 0; i < images.size(); ++i)
            CheckMember(images[i], "id", history.imageIds[i]);
    }
    CommentRequest comment;
    if (ReadCommentRequest(text, comment) == CommentFault::None) {
        CheckMember(bounded, "user_id", comment.userId);
        CheckMember(bounded, "picture_id", comment.pictureId);
        CheckMember(bounded, "key", comment.key);
        CheckMember(bounded, "comment", comment.comment);
    } else {
        FUZZ_CHECK(!bounded.is_object() || !Member(bounded, "comment") || !Member(bounded, "key") ||
                   !Member(bounded, "user_id") || !Member(bounded, "picture_id") ||
                   !Member(bounded, "comment")->is_string() || !Member(bounded, "key")->is_string() ||
                   !Member(bounded, "user_id")->is_string() || !Member(bounded, "picture_id")->is_string());
    }
    EditorComment editor;
    if (ReadEditorComment(text, editor)) {
        CheckMember(bounded, "secret", editor.secret);
        CheckMember(bounded, "comment", editor.comment);
    }
    return 0;
}
