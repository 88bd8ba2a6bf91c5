// Calibration maths: how late the player taps against a click track, robust to stray taps.
// Each tap's error is its time minus the nearest click. Outliers are the taps further from the
// median than 3 scaled median absolute deviations (MAD x 1.4826, floored at 20 ms so a very
// steady player's slightly-off tap is kept); the offset is the median of the taps kept.
// A run with fewer than kMinTaps taps, or more than a quarter of them dropped, gives no offset.
#pragma once

#include <vector>

namespace pj {

struct CalibrationResult {
    bool ok = false;
    float offsetMs = 0; // positive: the player hears (and taps) late
    int used = 0;
    int dropped = 0;
};

class CalibrationMath {
public:
    static constexpr int kMinTaps = 16;
    static constexpr float kMadFloorMs = 20;
    // The error of a tap at `tap` against clicks at first + k * interval (seconds), in
    // [-interval / 2, interval / 2).
    static double TapError(double tap, double firstClick, double interval);
    static float Median(std::vector<float> values);
    static CalibrationResult Compute(const std::vector<float>& errorsMs);
};

} // namespace pj
