// SongMap: songs keyed by path in the order they were added (catalogue-file order), with a
// hash index beside the order so a catalogue of many thousand songs is built and searched in
// linear time. Deliberately no sorting or filtering: screens walk Songs() themselves.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/song_item_model.h"

namespace pj {

class SongMap {
public:
    const SongItemModel* Find(std::string_view path) const;
    bool Contains(std::string_view path) const { return Find(path) != nullptr; }
    // A path seen before keeps its position and takes the new values.
    void Put(SongItemModel song);
    bool Remove(std::string_view path);
    size_t size() const { return songs_.size(); }
    bool empty() const { return songs_.empty(); }
    const std::vector<SongItemModel>& Songs() const { return songs_; }
    void Reserve(size_t n);

private:
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<SongItemModel> songs_;
    std::unordered_map<std::string, size_t, PathHash, std::equal_to<>> index_; // path -> position
};

} // namespace pj
