// Gradient: colour keys and alpha keys over [0, 1], blended linearly (or held, in Fixed mode).
// Evaluate(t) outside the keys holds the end keys. Plain data: copy freely.
#pragma once

#include <vector>

#include "engine/color.h"

namespace pj {

struct GradientColorKey {
    Color color; // alpha ignored
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    GradientMode mode = GradientMode::Blend;

    Gradient() = default;
    Gradient(std::vector<GradientColorKey> c, std::vector<GradientAlphaKey> a) { SetKeys(std::move(c), std::move(a)); }

    // Replaces the keys (sorted by time). No keys: white, opaque.
    void SetKeys(std::vector<GradientColorKey> c, std::vector<GradientAlphaKey> a);
    Color Evaluate(float t) const;
};

} // namespace pj
