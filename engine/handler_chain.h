// HandlerChain<Rank>: handlers tried in rank order (equal ranks in the order added) until one
// returns true, as a key or a reward is offered to whoever is open, first come first served.
// Handlers added or removed while the chain runs take effect from its next run, as with Event.
//   uint32_t id = chain.Add(Step::Dialog, [this] { Close(); return true; });  ... chain.Remove(id);
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pj {

template <class Rank>
class HandlerChain {
public:
    using Handler = std::function<bool()>;

    // Returns an id for Remove.
    uint32_t Add(Rank rank, Handler fn) {
        uint32_t id = ++nextId_;
        Entry e{rank, id, std::move(fn)};
        if (running_) added_.push_back(std::move(e));
        else Insert(std::move(e));
        return id;
    }
    void Remove(uint32_t id) {
        for (auto& e : entries_)
            if (e.id == id) e.removed = true;
        std::erase_if(added_, [id](const Entry& e) { return e.id == id; });
        if (!running_) Compact();
    }
    // True when a handler took it.
    bool Run() {
        bool outer = !running_;
        running_ = true;
        bool taken = false;
        for (size_t i = 0; i < entries_.size() && !taken; ++i)
            if (!entries_[i].removed && entries_[i].fn) taken = entries_[i].fn();
        if (outer) {
            running_ = false;
            Compact();
            for (auto& e : added_) Insert(std::move(e));
            added_.clear();
        }
        return taken;
    }
    int Count() const {
        int n = static_cast<int>(added_.size());
        for (auto& e : entries_) n += !e.removed;
        return n;
    }

private:
    struct Entry {
        Rank rank;
        uint32_t id;
        Handler fn;
        bool removed = false;
    };
    void Insert(Entry e) {
        auto at =
            std::upper_bound(entries_.begin(), entries_.end(), e.rank, [](const Rank& r, const Entry& x) { return r < x.rank; });
        entries_.insert(at, std::move(e));
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }
    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    uint32_t nextId_ = 0;
    bool running_ = false;
};

} // namespace pj
