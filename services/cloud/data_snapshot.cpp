// DataSnapshot: parsing an answer into the tree and reading values as text; see the header.
#include "services/cloud/data_snapshot.h"

#include "services/cloud/cloud_status.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pj {

using nlohmann::json;

namespace {

// Converts JSON text into a tree of keyed nodes and reads it back. ParseSnapshot checks the
// nesting, parses, and has Build turn each value into a node recursively, dropping those without a
// value. Children stay sorted by key, which Child relies on for its binary search. Scalars are
// kept as text, so Int32 can apply the strict integer reading, while Text rebuilds JSON for
// objects.
DataSnapshot Build(std::string key, const json& v) {
    switch (v.type()) {
        case json::value_t::null:
        case json::value_t::discarded: return DataSnapshot(std::move(key), DataSnapshot::Kind::Null, {});
        case json::value_t::string: return DataSnapshot(std::move(key), DataSnapshot::Kind::Text, v.get<std::string>());
        case json::value_t::boolean:
            return DataSnapshot(std::move(key), DataSnapshot::Kind::Bool, v.get<bool>() ? "true" : "false");
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        // Keeps the number as written out by the library: 12.0 stays "12.0", which Int32 then
        // refuses.
        case json::value_t::number_float: return DataSnapshot(std::move(key), DataSnapshot::Kind::Number, v.dump());
        case json::value_t::binary: return DataSnapshot(std::move(key), DataSnapshot::Kind::Null, {});
        case json::value_t::object:
        case json::value_t::array: break;
    }
    DataSnapshot node(std::move(key), DataSnapshot::Kind::Object, {});
    if (v.is_object()) {
        // The library's default object iterates in key order, so these children need no sort.
        for (const auto& [k, child] : v.items()) {
            DataSnapshot c = Build(k, child);
            // An empty object or null child is no value: the tree deletes those.
            if (c.Exists()) node.AddChild(std::move(c));
        }
    } else {
        std::size_t i = 0;
        for (const auto& child : v) {
            // The index advances for null elements too, so [5,null,7] keeps the keys "0" and "2".
            DataSnapshot c = Build(std::to_string(i++), child);
            if (c.Exists()) node.AddChild(std::move(c));
        }
        // Keys compare as strings, so "10" comes before "2"; arrays of more than ten elements
        // would break the lookup without this.
        node.Sort();
    }
    // Children are built first, so emptiness spreads upwards: {"a":{"b":null}} ends as one Null
    // node. The key is read from the node because `key` was moved into it.
    if (!node.HasChildren()) return DataSnapshot(node.Key(), DataSnapshot::Kind::Null, {});
    return node;
}

// Arrays do not come back as arrays: [5,7] was stored under index keys and returns as
// {"0":5,"1":7}.
json ToJson(const DataSnapshot& s) {
    switch (s.kind()) {
        case DataSnapshot::Kind::Null: return nullptr;
        case DataSnapshot::Kind::Text: return s.Text();
        case DataSnapshot::Kind::Bool: return s.Text() == "true";
        case DataSnapshot::Kind::Number: {
            json n = json::parse(s.Text(), nullptr, false);
            // Number text that does not parse is kept as a JSON string.
            return n.is_discarded() ? json(s.Text()) : n;
        }
        case DataSnapshot::Kind::Object: break;
    }
    json o = json::object();
    for (const DataSnapshot& c : s.Children()) o[c.Key()] = ToJson(c);
    return o;
}

} // namespace

// Walks down one key per round. An empty path gives this node itself, and the result points into
// this tree, so it must not outlive it.
const DataSnapshot* DataSnapshot::Child(std::string_view path) const {
    const DataSnapshot* node = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view key = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Skips empty parts, so "/a//b/" finds the same node as "a/b".
        if (key.empty()) continue;
        const auto& kids = node->children_;
        auto it =
            std::lower_bound(kids.begin(), kids.end(), key, [](const DataSnapshot& c, std::string_view k) { return c.key_ < k; });
        // lower_bound gives the first key not less than the one sought, which may be a different
        // key.
        if (it == kids.end() || it->key_ != key) return nullptr;
        node = &*it;
    }
    return node;
}

std::string DataSnapshot::Text() const {
    if (kind_ != Kind::Object) return text_;
    // Invalid UTF-8 is replaced, because the default handler would throw.
    return ToJson(*this).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::int32_t> DataSnapshot::Int32() const {
    // A Bool passes this test, but its "true" or "false" is refused by ParseInt32. Text holding
    // "12" reads as 12.
    if (kind_ == Kind::Object || kind_ == Kind::Null) return std::nullopt;
    return ParseInt32(text_);
}

void DataSnapshot::Sort() {
    std::sort(children_.begin(), children_.end(), [](const DataSnapshot& a, const DataSnapshot& b) { return a.key_ < b.key_; });
}

bool JsonDepthWithin(std::string_view text, int limit) {
    int depth = 0;
    // Brackets inside strings must not count, and an escaped quote must not end the string.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            // With a limit of 2, "[[1]]" passes and a third opening bracket fails. Unbalanced
            // brackets are left for the parser to reject.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') --depth;
    }
    return true;
}

bool ParseSnapshot(std::string key, std::string_view text, DataSnapshot& out, std::string& error) {
    if (!JsonDepthWithin(text, kMaxSnapshotDepth)) {
        error = "answer nested deeper than " + std::to_string(kMaxSnapshotDepth) + " levels";
        return false;
    }
    json v = json::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) {
        error = "malformed JSON answer";
        return false;
    }
    // `out` is replaced only on success; on both failures it keeps its old value and `error` is
    // set.
    out = Build(std::move(key), v);
    return true;
}

} // namespace pj
