// The JSON tree's paths, update bodies, write plans and rebuilt reads; see the header.
#include "server/tree.h"

#include <algorithm>

namespace pj::server {
namespace {

// Decodes each sequence to its code point, because the bit patterns alone would let overlong forms
// through. The lead byte gives the number of continuation bytes: C3 A9 has n = 1 and yields 0xE9,
// while C0 80 yields 0, below 0x80, and is refused.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xe0) == 0xc0) {
            n = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 3;
            cp = c & 0x07;
        } else return false;
        for (size_t k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the text is invalid, and the test keeps the read in
            // bounds.
            if (i + k >= s.size()) return false;
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}

// Counts the path segments a value adds below its own path: 0 for a scalar, 1 for {"c":1}. So
// "a/b" with {"c":1} has depth 2 + 1 = 3, the length of "a/b/c". Arrays count 0 here and are
// refused in Flatten.
size_t ValueDepth(const nlohmann::json& v) {
    if (!v.is_object()) return 0;
    size_t deepest = 0;
    for (const auto& [k, child] : v.items()) deepest = std::max(deepest, ValueDepth(child));
    return deepest + 1;
}

// "a/b/c" gives "a/b"; a single segment gives the empty string.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Writers of one record serialise; boards are keyed per player so "Total" is no hot spot.
std::string LockKeyFor(const TreePath& path) {
    // "LeaderBoards/Total/p1/score" locks "LeaderBoards/Total/p1", while "users/u1/x" locks
    // "users/u1". A shorter path is its own key.
    const size_t depth = (!path.empty() && path[0] == "LeaderBoards") ? 3 : 2;
    TreePath head(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(std::min(depth, path.size())));
    return JoinPath(head);
}

// Walks the value depth first and appends one leaf per scalar. `out` is shared by all entries of a
// plan, so maxLeaves bounds the whole update. On failure it may already hold some leaves;
// PlanWrite then drops the plan.
bool Flatten(const std::string& path, const nlohmann::json& value, const TreeLimits& limits, std::vector<TreeLeaf>& out,
             std::string& error) {
    // Null adds no leaf: the clearing of the path is what deletes. An empty object also ends up
    // without leaves, so it reads back as null.
    if (value.is_null()) return true;
    if (value.is_array()) {
        error = "arrays are not stored; use an object at " + path;
        return false;
    }
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            // Refusing '/' in a key matters here, since the key is appended to a path and would
            // otherwise add a level.
            if (!IsValidKey(key, limits)) {
                error = "invalid key under " + path;
                return false;
            }
            if (!Flatten(path + "/" + key, child, limits, out, error)) return false;
        }
        return true;
    }
    if (out.size() >= limits.maxLeaves) {
        error = "too many values in one update";
        return false;
    }
    TreeLeaf leaf;
    leaf.path = path;
    leaf.parent = ParentOf(path);
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    leaf.value = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The double is only a companion to the text, which keeps the digits of integers too large for
    // a double.
    if (value.is_number()) leaf.num = value.get<double>();
    out.push_back(std::move(leaf));
    return true;
}

bool SortAndCheckOverlap(std::vector<UpdateEntry>& entries, std::string& error) {
    std::sort(entries.begin(), entries.end(), [](const UpdateEntry& a, const UpdateEntry& b) { return a.path < b.path; });
    // Sorted by segments, a path's descendants follow it at once.
    for (size_t i = 1; i < entries.size(); ++i) {
        // Equal paths count as overlapping too, so "a/b" and "/a/b/" in one body are refused.
        if (IsPrefixPath(entries[i - 1].path, entries[i].path)) {
            error = "overlapping paths: " + JoinPath(entries[i - 1].path) + " and " + JoinPath(entries[i].path);
            return false;
        }
    }
    return true;
}

} // namespace

bool IsValidKey(std::string_view key, const TreeLimits& limits) {
    if (key.empty() || key.size() > limits.maxKeyBytes || key == "." || key == "..") return false;
    for (char c : key) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and be
        // taken for control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '#' || c == '$' || c == '[' || c == ']') return false;
    }
    return ValidUtf8(key);
}

std::optional<TreePath> ParsePath(std::string_view text, const TreeLimits& limits, std::string& error) {
    TreePath path;
    // One slash at most is dropped from each end, so "//a" still has an empty segment and is
    // refused.
    if (!text.empty() && text.front() == '/') text.remove_prefix(1);
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // The root is an empty path, not a failure; callers must test the optional to tell them apart.
    if (text.empty()) return path;
    size_t start = 0;
    while (true) {
        const size_t slash = text.find('/', start);
        const std::string_view key = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!IsValidKey(key, limits)) {
            error = "invalid path";
            return std::nullopt;
        }
        path.emplace_back(key);
        if (path.size() > limits.maxDepth) {
            error = "path too deep";
            return std::nullopt;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return path;
}

std::string JoinPath(const TreePath& path) {
    std::string out;
    for (const auto& key : path) {
        if (!out.empty()) out += '/';
        out += key;
    }
    return out;
}

bool IsPrefixPath(const TreePath& a, const TreePath& b) {
    // The size test must come first, as std::equal reads a.size() elements of `b`. Whole segments
    // are compared, so "a" is not above "ab".
    return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool JsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return true;
}

// An empty object gives no entries and no error, so only `error` tells a refusal.
ParsedUpdate ParseUpdateBody(std::string_view body, const TreeLimits& limits) {
    ParsedUpdate out;
    if (!JsonDepthWithin(body, limits.maxDepth)) {
        out.error = "JSON nested too deep";
        return out;
    }
    // With exceptions off, bad text yields a discarded value instead of a throw.
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        out.error = "malformed JSON";
        return out;
    }
    if (!doc.is_object()) {
        out.error = "an update is a JSON object of path: value";
        return out;
    }
    if (doc.size() > limits.maxPaths) {
        out.error = "too many paths in one update";
        return out;
    }
    for (auto& [key, value] : doc.items()) {
        std::string error;
        auto path = ParsePath(key, limits, error);
        if (!path || path->size() + ValueDepth(value) > limits.maxDepth) {
            out.error = path ? "value nested too deep" : error;
            out.entries.clear(); // a refused body yields nothing to apply
            return out;
        }
        out.entries.push_back({std::move(*path), std::move(value)});
    }
    if (!SortAndCheckOverlap(out.entries, out.error)) out.entries.clear();
    return out;
}

// `path` is taken as already parsed. Any JSON value is accepted here; PlanWrite later refuses the
// root and arrays.
ParsedUpdate ParseSetBody(const TreePath& path, std::string_view body, const TreeLimits& limits) {
    ParsedUpdate out;
    if (!JsonDepthWithin(body, limits.maxDepth)) {
        out.error = "JSON nested too deep";
        return out;
    }
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        out.error = "malformed JSON";
        return out;
    }
    if (path.size() + ValueDepth(doc) > limits.maxDepth) {
        out.error = "value nested too deep";
        return out;
    }
    out.entries.push_back({path, std::move(doc)});
    return out;
}

// For "a/b" with {"c":1,"d":null} the plan clears "a/b", lists "a" as ancestor, inserts "a/b/c"
// with the text 1 and locks "a/b".
std::optional<TreeWrite> PlanWrite(const std::vector<UpdateEntry>& entries, const TreeLimits& limits, std::string& error) {
    TreeWrite plan;
    for (const auto& entry : entries) {
        if (entry.path.empty()) {
            error = "the root cannot be written";
            return std::nullopt;
        }
        const std::string path = JoinPath(entry.path);
        plan.cleared.push_back(path);
        std::string above;
        // Stops before the last segment, since the path itself is already in `cleared`.
        for (size_t i = 0; i + 1 < entry.path.size(); ++i) {
            above += (i ? "/" : "") + entry.path[i];
            plan.ancestors.push_back(above);
        }
        if (!Flatten(path, entry.value, limits, plan.leaves, error)) return std::nullopt;
        plan.lockKeys.push_back(LockKeyFor(entry.path));
    }
    // Entries often share ancestors and lock keys. A common sorted order also lets writers that
    // lock in list order avoid waiting on each other in a circle.
    auto unique = [](std::vector<std::string>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(plan.ancestors);
    unique(plan.lockKeys);
    return plan;
}

// With base "a", the rows "a/b/c" = 1 and "a/d" = 2 give {"b":{"c":1},"d":2}. Rows that do not
// parse or lie outside the base are skipped.
nlohmann::json BuildValue(std::string_view base, const std::vector<TreeRow>& rows) {
    nlohmann::json out;
    for (const auto& row : rows) {
        auto value = nlohmann::json::parse(row.value, nullptr, false);
        if (value.is_discarded()) continue;
        if (row.path == base) return value; // a leaf has nothing under it
        std::string_view rel = row.path;
        if (!base.empty()) {
            // The slash test keeps a sibling such as "ab/c" out of base "a".
            if (rel.size() <= base.size() + 1 || !rel.starts_with(base) || rel[base.size()] != '/') continue;
            rel.remove_prefix(base.size() + 1);
        }
        nlohmann::json* node = &out;
        size_t start = 0;
        while (true) {
            const size_t slash = rel.find('/', start);
            const std::string key(rel.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
            // Turns a fresh null node into an object; a scalar found midway is replaced by one.
            if (!node->is_object()) *node = nlohmann::json::object();
            node = &(*node)[key];
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        *node = std::move(value);
    }
    return out;
}

// For "a" the range runs from "a/" up to but excluding "a0", which takes in "a/b" and leaves out
// "a" and "ab".
std::string SubtreeLow(std::string_view base) { return std::string(base) + "/"; }
std::string SubtreeHigh(std::string_view base) { return std::string(base) + "0"; } // '0' follows '/'

} // namespace pj::server
