// FileDrop: files the player drops on the game window, handed to the game on the main thread.
// The desktop backend posts each dropped path as it pumps its events; the engine delivers the
// queue once per frame, after input, through OnDropped (one empty handler to start with).
// Deliberately no reading of the files: a screen decides what a dropped path means.
#pragma once

#include <string>
#include <vector>

#include "engine/event.h"

namespace pj {

class FileDrop {
public:
    static Event<const std::string&>& OnDropped();
    // Queues a dropped path (main thread; the headless backend's tests call it too).
    static void Post(std::string path);
    // Raises OnDropped for every queued path, oldest first, and empties the queue.
    static void Deliver();
    static size_t Pending() { return queue_.size(); }

private:
    static inline std::vector<std::string> queue_;
};

} // namespace pj
