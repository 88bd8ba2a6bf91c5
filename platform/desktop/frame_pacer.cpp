// FramePacer: absolute deadlines, so sleep overshoot does not accumulate into a slower rate.
#include "platform/desktop/frame_pacer.h"

#include <thread>

namespace pj::desktop {

void FramePacer::SetTarget(int fps) {
    period_ =
        fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)) : Clock::duration::zero();
    next_ = Clock::now() + period_;
}

void FramePacer::Restart() {
    last_ = Clock::now();
    next_ = last_ + period_;
}

double FramePacer::Wait() {
    if (period_ > Clock::duration::zero()) {
        const auto now = Clock::now();
        if (now < next_) {
            std::this_thread::sleep_until(next_);
            next_ += period_;
        } else if (now - next_ > 2 * period_) {
            next_ = now + period_; // far behind (a hitch): start over instead of racing to catch up
        } else {
            next_ += period_;
        }
    }
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

} // namespace pj::desktop
