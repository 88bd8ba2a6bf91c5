// Gradient evaluation: colour and alpha keys are looked up separately and combined.
#include "engine/gradient.h"

#include <algorithm>

namespace pj {

// Sorts both key lists by time, the order Locate needs to find the segment around t; Evaluate then
// blends colour and alpha independently, so their key times need not match. The stable sort keeps
// keys of equal time in the order given, which lets such a pair form a hard step.
void Gradient::SetKeys(std::vector<GradientColorKey> c, std::vector<GradientAlphaKey> a) {
    colorKeys = std::move(c);
    alphaKeys = std::move(a);
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& x, auto& y) { return x.time < y.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& x, auto& y) { return x.time < y.time; });
}

namespace {
// Index of the last key with time <= t and the blend fraction towards the next one.
template <class Keys>
void Locate(const Keys& keys, float t, size_t& i, float& f) {
    i = 0;
    f = 0;
    // Written as a negated comparison so that NaN also lands on the first key.
    if (keys.size() < 2 || !(t > keys.front().time)) return;
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        return;
    }
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    // The early return above guarantees a later key here. With keys at 0, 0.5 and 1, t = 0.6 gives
    // i = 1 and f = 0.1 / 0.5 = 0.2.
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0 ? (t - keys[i].time) / span : 0;
}
} // namespace

Color Gradient::Evaluate(float t) const {
    Color out = Color::white();
    if (!colorKeys.empty()) {
        size_t i;
        float f;
        Locate(colorKeys, t, i, f);
        Color c = colorKeys[i].color;
        if (mode == GradientMode::Blend && f > 0 && i + 1 < colorKeys.size()) c = Color::Lerp(c, colorKeys[i + 1].color, f);
        out.r = c.r;
        out.g = c.g;
        out.b = c.b;
    }
    if (!alphaKeys.empty()) {
        size_t i;
        float f;
        Locate(alphaKeys, t, i, f);
        float a = alphaKeys[i].alpha;
        if (mode == GradientMode::Blend && f > 0 && i + 1 < alphaKeys.size()) a = a + (alphaKeys[i + 1].alpha - a) * f;
        out.a = a;
    } else {
        out.a = 1;
    }
    return out;
}

} // namespace pj
