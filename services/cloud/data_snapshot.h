// DataSnapshot: what a read of the realtime tree answered: a key, whether a value exists, and
// the value as a tree of children or a leaf. Every value is handed out as text first
// (numbers and booleans as their JSON text), and integers are read from that text with
// ParseInt32, so a record field that is text or out of range is absent, not a crash.
// Deliberately read-only and free of the network: ParseSnapshot builds one from an answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

class DataSnapshot {
public:
    enum class Kind { Null, Text, Number, Bool, Object };

    DataSnapshot() = default;
    DataSnapshot(std::string key, Kind kind, std::string text) : key_(std::move(key)), kind_(kind), text_(std::move(text)) {}

    const std::string& Key() const { return key_; }
    Kind kind() const { return kind_; }
    bool Exists() const { return kind_ != Kind::Null; }
    bool HasChildren() const { return !children_.empty(); }
    // Sorted by key (byte order).
    const std::vector<DataSnapshot>& Children() const { return children_; }
    // A descendant by a "/"-separated path ("score/Total"); null when absent.
    const DataSnapshot* Child(std::string_view path) const;

    // The value as text: a text as it is, a number or boolean as its JSON text ("12", "1.5",
    // "true"), an object as compact JSON, empty for no value.
    std::string Text() const;
    std::optional<std::int32_t> Int32() const;

    // Building (the parser, tests): children must be added in key order or Sort() called.
    void AddChild(DataSnapshot child) { children_.push_back(std::move(child)); }
    void Sort();

private:
    std::string key_;
    Kind kind_ = Kind::Null;
    std::string text_; // leaves only
    std::vector<DataSnapshot> children_;
};

// Deepest nesting an answer may have; the backend stores at most 32 levels.
inline constexpr int kMaxSnapshotDepth = 64;

// Builds the snapshot of the answer `json` for the node named `key`. Malformed JSON, nesting
// past kMaxSnapshotDepth or a top level that is not a value give false with `error`; `null`
// gives a snapshot that does not exist. Arrays (which the tree never stores) read as objects
// keyed "0", "1", ...
bool ParseSnapshot(std::string key, std::string_view json, DataSnapshot& out, std::string& error);

// True when no object or array in `json` nests deeper than `limit` (strings are skipped), so
// a hostile answer is turned away before a parser recurses into it.
bool JsonDepthWithin(std::string_view json, int limit);

} // namespace pj
