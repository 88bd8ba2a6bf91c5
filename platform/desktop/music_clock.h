// MusicClock: the playback position of one mixer voice as the main thread sees it. The audio
// thread stamps each mixed block (wall time, song position, song seconds it covers); between
// stamps the position is extrapolated with the measured pace of the device, so it moves every
// frame, and it never goes backwards except across an explicit Reset (seek, stop, loop).
// Deliberately no time source of its own: callers pass monotonic seconds, so tests can too.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace pj::desktop {

class MusicClock {
public:
    // Audio thread, at the start of a block: `position` is the song position (seconds) of the
    // block's first sample, `advance` the song seconds the block covers, `deviceSeconds` its
    // length at the device rate. `discontinuity` marks a jump the listener hears (loop).
    // Only playing blocks are stamped.
    void OnBlock(double now, double position, double advance, double deviceSeconds, bool discontinuity = false);

    // Main thread: the position now. Exact while paused.
    double Position(double now);

    // Jumps to a position (seek, stop); the next Position may be smaller than the last one.
    void Reset(double position);
    // Stops the clock (pause, end of stream) without going back behind what was reported.
    void Freeze(double position);

    // The device's pace against the wall clock (1 = exact); dummy drivers run a few % fast.
    double DevicePace() const;

private:
    static constexpr int kWindow = 32;
    mutable std::mutex mutex_;
    bool haveBlock_ = false;
    bool playing_ = false;
    double blockTime_ = 0; // wall time of the last block
    double blockPos_ = 0; // song position at its start
    double blockAdvance_ = 0; // song seconds it covers
    double songPerDevice_ = 1; // song seconds per device second (the playback rate)
    double lastReturned_ = 0;
    double pace_ = 1;
    // Recent block stamps for the pace estimate: wall time and cumulative device seconds.
    std::array<double, kWindow> stampTime_{};
    std::array<double, kWindow> stampDevice_{};
    int stampCount_ = 0;
    int stampNext_ = 0;
    double deviceTotal_ = 0;
};

} // namespace pj::desktop
