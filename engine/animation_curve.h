// AnimationCurve: keyframes with in/out tangents, evaluated as cubic Hermite segments.
// Outside the first/last key the curve is clamped (holds the end values). Plain data: copy freely.
#pragma once

#include <vector>

namespace pj {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0; // slope arriving at the key
    float outTangent = 0; // slope leaving the key
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys; // sorted by time (AddKey keeps the order)

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k);

    // 0 for an empty curve, the key's value for a single key.
    float Evaluate(float t) const;
    void AddKey(Keyframe k);
    int length() const { return static_cast<int>(keys.size()); }

    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Smooth S-curve from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
};

} // namespace pj
