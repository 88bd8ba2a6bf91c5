// The JSON tree's pure logic: paths and keys, the bodies of a multi-path update and of a set,
// and the plan a store applies (subtrees to clear, leaves to insert). The tree keeps leaves only;
// a read rebuilds objects from them. Deliberately no storage and no access rules here.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pj::server {

using TreePath = std::vector<std::string>;

struct TreeLimits {
    size_t maxDepth = 32; // nesting of path plus value
    size_t maxPaths = 1000; // entries in one update
    size_t maxLeaves = 10000; // leaves one update writes
    size_t maxKeyBytes = 256; // one path segment or object key
};

// "a/b", "/a/b/" and "a/b/" are the same path; "" and "/" are the root. Empty segments,
// "." and "..", control bytes, '#', '$', '[', ']' and invalid UTF-8 are refused.
std::optional<TreePath> ParsePath(std::string_view text, const TreeLimits& limits, std::string& error);
bool IsValidKey(std::string_view key, const TreeLimits& limits);
std::string JoinPath(const TreePath& path);
// True when `a` equals `b` or lies above it.
bool IsPrefixPath(const TreePath& a, const TreePath& b);

// Counts [ and { nesting outside strings; false past `maxDepth`. Run before parsing so a deep
// text costs nothing.
bool JsonDepthWithin(std::string_view text, size_t maxDepth);

struct UpdateEntry {
    TreePath path;
    nlohmann::json value; // null deletes
};

struct ParsedUpdate {
    std::vector<UpdateEntry> entries; // sorted by path
    std::string error; // set when the body is refused
};

// PATCH at the root: a JSON object of "path": value. Overlapping paths are refused.
ParsedUpdate ParseUpdateBody(std::string_view body, const TreeLimits& limits);
// PUT of one value at `path`.
ParsedUpdate ParseSetBody(const TreePath& path, std::string_view body, const TreeLimits& limits);

struct TreeLeaf {
    std::string path;
    std::string parent;
    std::string value; // JSON text of a string, number or boolean
    std::optional<double> num; // numbers, for ordering a board
};

struct TreeWrite {
    std::vector<std::string> cleared; // each path and everything under it is removed
    std::vector<std::string> ancestors; // leaves that would sit above a written path
    std::vector<TreeLeaf> leaves;
    std::vector<std::string> lockKeys; // sorted, distinct: what concurrent writers serialise on
};

// Flattens the entries into a plan; nullopt with `error` for arrays, bad keys, too many leaves.
std::optional<TreeWrite> PlanWrite(const std::vector<UpdateEntry>& entries, const TreeLimits& limits, std::string& error);

struct TreeRow {
    std::string path;
    std::string value;
};
// Rebuilds the value at `base` from its leaves (sorted or not); null when there are none.
nlohmann::json BuildValue(std::string_view base, const std::vector<TreeRow>& rows);

// The range of rows strictly under `base`: path >= low and path < high (bytewise).
std::string SubtreeLow(std::string_view base);
std::string SubtreeHigh(std::string_view base);

} // namespace pj::server
