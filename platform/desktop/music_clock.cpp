// MusicClock: block stamps from the audio thread, smooth monotonic position for the game.
#include "platform/desktop/music_clock.h"

#include <algorithm>

namespace pj::desktop {

void MusicClock::OnBlock(double now, double position, double advance, double deviceSeconds, bool discontinuity) {
    std::lock_guard lock(mutex_);
    // A gap much longer than a block (device paused, thread starved) restarts the pace window:
    // the pace is a property of a running device, not of its pauses.
    if (stampCount_ > 0) {
        const int last = (stampNext_ + kWindow - 1) % kWindow;
        if (now - stampTime_[last] > 8 * std::max(deviceSeconds, 1e-4)) {
            stampCount_ = 0;
        }
    }
    stampTime_[stampNext_] = now;
    stampDevice_[stampNext_] = deviceTotal_;
    deviceTotal_ += deviceSeconds;
    stampNext_ = (stampNext_ + 1) % kWindow;
    stampCount_ = std::min(stampCount_ + 1, kWindow);
    if (stampCount_ >= 8) {
        const int oldest = (stampNext_ + kWindow - stampCount_) % kWindow;
        const int newest = (stampNext_ + kWindow - 1) % kWindow;
        const double wall = stampTime_[newest] - stampTime_[oldest];
        const double dev = stampDevice_[newest] - stampDevice_[oldest];
        if (wall > 0) {
            pace_ = std::clamp(dev / wall, 0.8, 1.25);
        }
    }

    haveBlock_ = true;
    playing_ = true;
    blockTime_ = now;
    blockPos_ = position;
    blockAdvance_ = advance;
    songPerDevice_ = deviceSeconds > 0 ? advance / deviceSeconds : 0;
    if (discontinuity) {
        lastReturned_ = position;
    }
}

double MusicClock::Position(double now) {
    std::lock_guard lock(mutex_);
    if (!haveBlock_ || !playing_) {
        return lastReturned_;
    }
    // `now` may lie a little before the last stamp (a contact instant inside the frame): then
    // the position is taken back along the same line rather than pinned to the block start.
    double p = blockPos_ + (now - blockTime_) * songPerDevice_ * pace_;
    // Past the end of the last mixed block nothing is known yet: hold there.
    p = std::min(p, blockPos_ + blockAdvance_);
    p = std::max(p, lastReturned_);
    lastReturned_ = p;
    return p;
}

void MusicClock::Reset(double position) {
    std::lock_guard lock(mutex_);
    haveBlock_ = true;
    playing_ = false;
    blockPos_ = position;
    blockAdvance_ = 0;
    lastReturned_ = position;
}

void MusicClock::Freeze(double position) {
    std::lock_guard lock(mutex_);
    haveBlock_ = true;
    playing_ = false;
    lastReturned_ = std::max(lastReturned_, position);
    blockPos_ = lastReturned_;
    blockAdvance_ = 0;
}

double MusicClock::DevicePace() const {
    std::lock_guard lock(mutex_);
    return pace_;
}

} // namespace pj::desktop
