// FileDrop: the queue of dropped paths and its delivery.
#include "engine/file_drop.h"

namespace pj {

Event<const std::string&>& FileDrop::OnDropped() {
    static Event<const std::string&> e = [] {
        Event<const std::string&> ev;
        ev.AddListener([](const std::string&) {});
        return ev;
    }();
    return e;
}

void FileDrop::Post(std::string path) {
    if (!path.empty()) queue_.push_back(std::move(path));
}

void FileDrop::Deliver() {
    if (queue_.empty()) return;
    std::vector<std::string> now;
    now.swap(queue_); // a handler that posts again is served next frame
    for (const std::string& p : now) OnDropped().Invoke(p);
}

} // namespace pj
