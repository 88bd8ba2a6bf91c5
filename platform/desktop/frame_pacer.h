// FramePacer: holds the main loop to a target frame rate by sleeping to absolute deadlines
// (swap-interval vsync is refused under Xvfb and by some drivers, so we never rely on it).
// Deliberately no frame-time smoothing: the engine gets the measured time of each frame.
#pragma once

#include <chrono>

namespace pj::desktop {

class FramePacer {
public:
    explicit FramePacer(int targetFps = 60) { SetTarget(targetFps); }
    void SetTarget(int fps); // <= 0: no cap
    // Starts measuring afresh from now (after a pause of the loop, such as the background), so
    // the next Wait returns the length of one frame, not of the pause.
    void Restart();
    // Sleeps until the next deadline; returns the seconds since the previous call.
    double Wait();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_{};
    Clock::time_point next_ = Clock::now();
    Clock::time_point last_ = Clock::now();
};

} // namespace pj::desktop
