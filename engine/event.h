// Event<Args...>: a list of listeners invoked in the order added (button clicks, class-level
// events). Listeners added or removed during Invoke take effect from the next Invoke.
//   button->onClick.AddListener([this] { Close(); });
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pj {

// Keeps two lists so that callbacks may change the listeners while they are being called. During
// Invoke, additions wait in added_ and removals only mark their entry, so listeners_ keeps its
// size and addresses under the running loop. When the outermost Invoke ends, marked entries are
// swept out and the waiting ones are appended in order.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    uint32_t AddListener(Listener fn) {
        uint32_t id = ++nextId_;
        (invoking_ ? added_ : listeners_).push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(uint32_t id) {
        for (auto& l : listeners_)
            if (l.id == id) l.removed = true;
        for (auto& l : added_)
            if (l.id == id) l.removed = true;
        if (!invoking_) Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : listeners_) l.removed = true;
        added_.clear();
        if (!invoking_) Compact();
    }
    void Invoke(Args... args) {
        // A listener may raise the same event again; that inner call finds invoking_ already true
        // and leaves the clean-up to the outer one, whose loop is still indexing listeners_.
        bool outer = !invoking_;
        invoking_ = true;
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (!listeners_[i].removed && listeners_[i].fn) listeners_[i].fn(args...);
        if (outer) {
            invoking_ = false;
            // Sweeping before the merge means a listener added and removed within one Invoke never
            // reaches listeners_.
            Compact();
            for (auto& l : added_) listeners_.push_back(std::move(l));
            added_.clear();
        }
    }
    int ListenerCount() const {
        int n = 0;
        for (auto& l : listeners_) n += !l.removed;
        for (auto& l : added_) n += !l.removed;
        return n;
    }

private:
    struct Entry {
        uint32_t id;
        Listener fn;
        bool removed = false;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
        std::erase_if(added_, [](const Entry& e) { return e.removed; });
    }
    std::vector<Entry> listeners_;
    std::vector<Entry> added_;
    uint32_t nextId_ = 0;
    bool invoking_ = false;
};

} // namespace pj
