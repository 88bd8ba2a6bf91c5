// Clock: a monotonic wall clock in seconds, for realtimeSinceStartup and the desktop frame
// pacing. The headless clock is virtual (advanced by the frames it steps).
#pragma once

namespace pj {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0; // seconds, monotonic, arbitrary origin
};

// std::chrono::steady_clock.
class SteadyClock : public Clock {
public:
    double Now() const override;
};

} // namespace pj
