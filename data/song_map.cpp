// SongMap: the order is the vector; the index is a flat table of positions into it.
#include "data/song_map.h"

#include <functional>

namespace pj {
namespace {

size_t HashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }

} // namespace

// The slot holding `path`, or the empty slot where it would go. The table is never full.
size_t SongMap::Slot(std::string_view path, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0) return i;
        if (hashes_[s - 1] == hash && songs_[s - 1].path == path) return i;
    }
}

void SongMap::Rebuild(size_t slotCount) {
    slots_.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t pos = 0; pos < songs_.size(); ++pos) {
        size_t i = hashes_[pos] & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(pos + 1);
    }
}

const SongItemModel* SongMap::Find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    const std::uint32_t s = slots_[Slot(path, HashOf(path))];
    return s == 0 ? nullptr : &songs_[s - 1];
}

void SongMap::Put(SongItemModel song) {
    if (2 * (songs_.size() + 1) > slots_.size()) Rebuild(slots_.empty() ? 16 : 2 * slots_.size());
    const size_t hash = HashOf(song.path);
    const size_t i = Slot(song.path, hash);
    if (slots_[i] != 0) {
        songs_[slots_[i] - 1] = std::move(song);
        return;
    }
    slots_[i] = static_cast<std::uint32_t>(songs_.size() + 1);
    songs_.push_back(std::move(song));
    hashes_.push_back(hash);
}

bool SongMap::Remove(std::string_view path) {
    if (slots_.empty()) return false;
    const std::uint32_t s = slots_[Slot(path, HashOf(path))];
    if (s == 0) return false;
    songs_.erase(songs_.begin() + static_cast<std::ptrdiff_t>(s - 1));
    hashes_.erase(hashes_.begin() + static_cast<std::ptrdiff_t>(s - 1));
    Rebuild(slots_.size()); // positions after it moved down; removal is rare (local songs)
    return true;
}

void SongMap::Reserve(size_t n) {
    songs_.reserve(n);
    hashes_.reserve(n);
    size_t want = 16;
    while (want < 2 * n) want *= 2;
    if (want > slots_.size()) Rebuild(want);
}

} // namespace pj
