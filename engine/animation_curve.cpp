// AnimationCurve evaluation: cubic Hermite between neighbouring keys, clamped outside.
// An infinite tangent holds the left key's value over the segment (a stepped key).
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace pj {

// Builds keyframe curves and evaluates them at a time. Evaluate finds its segment by binary
// search, so keys must stay sorted by time: the constructor sorts them and AddKey inserts in
// place, both keeping keys of equal time in the order given. The factories below only choose keys
// and tangents for that one evaluation.
AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe k) {
    auto it = std::upper_bound(keys.begin(), keys.end(), k.time, [](float t, const Keyframe& key) { return t < key.time; });
    keys.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value; // also NaN
    if (t >= keys.back().time) return keys.back().value;
    // t now lies strictly between the first and last key times, so both the found key and the one
    // before it exist.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& key) { return v < key.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt below.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope is then 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

// Zero tangents leave only the value terms: from 0 to 1, a quarter of the way gives 0.15625.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}}); }

} // namespace pj
