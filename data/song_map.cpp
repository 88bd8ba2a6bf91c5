// SongMap: the order is the vector, the index maps a path to its place in it.
#include "data/song_map.h"

namespace pj {

const SongItemModel* SongMap::Find(std::string_view path) const {
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : &songs_[it->second];
}

void SongMap::Put(SongItemModel song) {
    auto [it, added] = index_.try_emplace(song.path, songs_.size());
    if (added)
        songs_.push_back(std::move(song));
    else
        songs_[it->second] = std::move(song);
}

bool SongMap::Remove(std::string_view path) {
    auto it = index_.find(path);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    songs_.erase(songs_.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < songs_.size(); ++i) index_.find(songs_[i].path)->second = i;
    return true;
}

void SongMap::Reserve(size_t n) {
    songs_.reserve(n);
    index_.reserve(n);
}

} // namespace pj
