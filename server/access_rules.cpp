// The tree's rules; see the header. Each write is checked at its own path and, for objects,
// at every field it would create, so writing a parent cannot slip past a child's rule.
#include "server/access_rules.h"

#include <array>
#include <string_view>

namespace pj::server {
namespace {

// Serves both single-field reads (IsFriendField) and the filtered record (FriendView), so a name
// added here becomes visible to friends both ways.
constexpr std::array<std::string_view, 3> kFriendFields = {"name", "fbId", "score"};
// Fields that share one rule: null or a short text. fbId and gameData have rules of their own in
// CheckField.
constexpr std::array<std::string_view, 5> kShortTexts = {"lang", "lastDate", "createdDate", "version", "name"};
// Counted in bytes, not characters: 128 bytes hold 64 two-byte UTF-8 letters.
constexpr size_t kShortTextBytes = 128;
constexpr size_t kGameDataBytes = 64 * 1024;

bool IsFriendField(std::string_view field) {
    for (auto f : kFriendFields)
        if (f == field) return true;
    return false;
}

WriteDecision Refuse(int status, std::string error) { return {status, std::move(error)}; }

// A field of a player's record at `rest` (path below the field) with `value`.
WriteDecision CheckField(const Caller& caller, std::string_view field, const TreePath& rest, size_t restFrom,
                         const nlohmann::json& value, const std::string& where) {
    // Levels below the field. For Users/<id>/score/3 the path has 4 parts and restFrom is 3, so
    // depth is 1; CheckWrite passes an empty path and 0 for a field inside a whole record, giving
    // 0.
    const size_t depth = rest.size() - restFrom;
    if (field == "score") {
        if (depth > 1) return Refuse(403, "nothing is stored under a score: " + where);
        // Null passes for the whole score object and for a single board alike; it has to be tested
        // before IsScore, which refuses it.
        if (value.is_null()) return {};
        if (depth == 1) return IsScore(value) ? WriteDecision{} : Refuse(400, "a score is an integer 0..2147483647: " + where);
        if (!value.is_object()) return Refuse(400, "score is an object of board: integer: " + where);
        // {"3": 1200, "4": null} passes, while {"3": {"x": 1}} is refused, so an object cannot
        // bring in a level that the depth check above forbids.
        for (const auto& [board, score] : value.items())
            if (!IsScore(score) && !score.is_null())
                return Refuse(400, "a score is an integer 0..2147483647: " + where + "/" + board);
        return {};
    }
    if (depth > 0) return Refuse(403, "nothing is stored under " + std::string(field) + ": " + where);
    // Null is accepted only for known fields; an unknown name is refused even with null.
    if (value.is_null()) {
        for (auto f : kShortTexts)
            if (f == field) return {};
        if (field == "fbId" || field == "gameData") return {};
        return Refuse(403, "not a field of a player record: " + where);
    }
    if (field == "fbId") {
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (!value.is_string() || value.get_ref<const std::string&>() != caller.socialId)
            return Refuse(403, "fbId must be your own social id: " + where);
        return {};
    }
    if (field == "gameData") {
        if (!value.is_string() || value.get_ref<const std::string&>().size() > kGameDataBytes)
            return Refuse(400, "gameData is a text of at most 64 KiB: " + where);
        return {};
    }
    for (auto f : kShortTexts) {
        if (f != field) continue;
        if (!value.is_string() || value.get_ref<const std::string&>().size() > kShortTextBytes)
            return Refuse(400, std::string(field) + " is a text of at most 128 bytes: " + where);
        return {};
    }
    // The set of fields is closed: a new field stays unwritable until it gets a rule above.
    return Refuse(403, "not a field of a player record: " + where);
}

} // namespace

// The JSON parser stores 5 as unsigned and -5 as signed, while a value built from a C++ int is
// signed even when positive, so both kinds are range-checked. Floats match neither branch.
bool IsScore(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= 2147483647u;
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        return v >= 0 && v <= 2147483647;
    }
    return false;
}

// Any result starting with Friend is a question, not a permission: the caller must still check the
// friendship with `subject`. Whatever matches no rule is denied.
ReadDecision DecideRead(const Caller& caller, const TreePath& path) {
    if (caller.isOperator) return {ReadAccess::Allow, {}};
    // Refusing an empty auId here keeps it from matching an empty id in the comparisons below.
    // Paths of one part, such as all of Users, are denied too.
    if (path.size() < 2 || caller.auId.empty()) return {ReadAccess::Deny, {}};
    const std::string& root = path[0];
    if (root == "Users") {
        if (path[1] == caller.auId) return {ReadAccess::Allow, {}};
        if (path.size() == 2) return {ReadAccess::FriendRecord, path[1]};
        // Only the field name is tested, so a deeper path such as score/3 follows the same rule as
        // score.
        if (IsFriendField(path[2])) return {ReadAccess::FriendUser, path[1]};
        return {ReadAccess::Deny, {}};
    }
    if (root == "LeaderBoards") {
        // Exactly three parts, ending in the caller's id; a whole board is denied.
        if (path.size() == 3 && path[2] == caller.auId) return {ReadAccess::Allow, {}};
        return {ReadAccess::Deny, {}};
    }
    if (root == "Links" && path.size() == 2) {
        if (path[1] == caller.socialId) return {ReadAccess::Allow, {}};
        return {ReadAccess::FriendSocial, path[1]};
    }
    return {ReadAccess::Deny, {}};
}

nlohmann::json FriendView(const nlohmann::json& record) {
    if (!record.is_object()) return nullptr;
    nlohmann::json out = nlohmann::json::object();
    for (auto f : kFriendFields) {
        auto it = record.find(f);
        if (it != record.end()) out[std::string(f)] = *it;
    }
    // A record with none of the visible fields gives null, the same answer as a value that is no
    // object, rather than {}.
    return out.empty() ? nlohmann::json(nullptr) : out;
}

WriteDecision CheckWrite(const Caller& caller, const UpdateEntry& entry) {
    const TreePath& path = entry.path;
    const std::string where = JoinPath(path);
    // The reverse of DecideRead: an operator may read everything but is refused every write here.
    if (caller.isOperator || caller.auId.empty()) return Refuse(403, "only players write the tree: " + where);
    if (path.empty()) return Refuse(403, "the root cannot be written");
    const std::string& root = path[0];
    if (root == "Users") {
        if (path.size() < 2 || path[1] != caller.auId) return Refuse(403, "not your record: " + where);
        if (path.size() > 2) return CheckField(caller, path[2], path, 3, entry.value, where);
        if (entry.value.is_null()) return {};
        if (!entry.value.is_object()) return Refuse(400, "a player record is an object: " + where);
        const TreePath none;
        // Each field is judged as if written at its own path, and the first refusal rejects the
        // whole entry: {"name": "Ann", "foo": 1} fails because of foo.
        for (const auto& [field, value] : entry.value.items()) {
            // A nested object under a field counts as writing below it.
            WriteDecision d;
            if (value.is_object() && field != "score") d = Refuse(403, "nothing is stored under " + field + ": " + where);
            else d = CheckField(caller, field, none, 0, value, where + "/" + field);
            if (!d.ok()) return d;
        }
        return {};
    }
    if (root == "LeaderBoards") {
        if (path.size() != 3 || path[2] != caller.auId) return Refuse(403, "not your board entry: " + where);
        if (!entry.value.is_null() && !IsScore(entry.value)) return Refuse(400, "a score is an integer 0..2147483647: " + where);
        return {};
    }
    if (root == "Links") {
        if (path.size() != 2 || path[1] != caller.socialId) return Refuse(403, "not your link: " + where);
        // Null is not a string, so a link, unlike a record or a board entry, cannot be set to
        // null.
        if (!entry.value.is_string() || entry.value.get_ref<const std::string&>() != caller.auId)
            return Refuse(403, "a link must name your own cloud user: " + where);
        return {};
    }
    return Refuse(403, "not writable: " + where);
}

} // namespace pj::server
