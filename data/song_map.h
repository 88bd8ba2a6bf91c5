// SongMap: songs keyed by path in the order they were added (catalogue-file order), with a
// hash index beside the order so a catalogue of many thousand songs is built and searched in
// linear time. Deliberately no sorting or filtering: screens walk Songs() themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/song_item_model.h"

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
    // Open addressing, linear probing, at most half full: slot = position + 1, 0 = empty.
    // The hashes are kept per song so growing never reads the paths again.
    size_t Slot(std::string_view path, size_t hash) const;
    void Rebuild(size_t slotCount);
    std::vector<SongItemModel> songs_;
    std::vector<size_t> hashes_;
    std::vector<std::uint32_t> slots_;
};

} // namespace pj
