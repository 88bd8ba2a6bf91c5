// Calibration maths: nearest-click error, median, MAD outlier rule.
#include "shell/calibration_math.h"

#include <algorithm>
#include <cmath>

namespace pj {

// Reduces tap errors to one offset that a few stray taps cannot pull away. TapError gives each
// error, and Compute takes a median, drops the errors too far from it, then takes the median of
// the rest; ok stays false unless every check passes.
double CalibrationMath::TapError(double tap, double firstClick, double interval) {
    if (!(interval > 0)) return 0;
    // Adding 0.5 before the floor picks the nearest click: tap 1.9, first click 1.2 and interval
    // 0.6 give k = 1, a click at 1.8 and an error of 0.1.
    const double k = std::floor((tap - firstClick) / interval + 0.5);
    return tap - (firstClick + k * interval);
}

float CalibrationMath::Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5f * (v[n / 2 - 1] + v[n / 2]);
}

CalibrationResult CalibrationMath::Compute(const std::vector<float>& errorsMs) {
    CalibrationResult r;
    std::vector<float> taps;
    for (float e : errorsMs)
        if (std::isfinite(e)) taps.push_back(e);
    if (static_cast<int>(taps.size()) < kMinTaps) return r;
    const float median = Median(taps);
    std::vector<float> deviations;
    for (float e : taps) deviations.push_back(std::fabs(e - median));
    // Median deviation 4 scales to about 5.9, so the floor of 20 applies and the limit is 60 ms.
    const float limit = 3 * std::max(1.4826f * Median(deviations), kMadFloorMs);
    std::vector<float> kept;
    for (float e : taps)
        if (std::fabs(e - median) <= limit) kept.push_back(e);
    r.used = static_cast<int>(kept.size());
    r.dropped = static_cast<int>(taps.size()) - r.used;
    // Integer form of the one-quarter rule: of 16 taps, 4 dropped still pass and 5 do not.
    if (r.dropped * 4 > static_cast<int>(taps.size())) return r;
    r.offsetMs = Median(kept);
    r.ok = true;
    return r;
}

} // namespace pj
