// AudioOffset: one float setting.
#include "data/audio_offset.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs.h"

namespace pj {

// Reads and writes one float preference, limiting it in both directions, so even a stored value
// that is out of range or not finite reaches callers corrected.
float AudioOffset::Ms() {
    const float v = Prefs::Current().GetFloat(kKey, 0.0f);
    return std::isfinite(v) ? std::clamp(v, -kLimitMs, kLimitMs) : 0.0f;
}

void AudioOffset::SetMs(float ms) {
    Prefs::Current().SetFloat(kKey, std::isfinite(ms) ? std::clamp(ms, -kLimitMs, kLimitMs) : 0.0f);
}

void AudioOffset::Reset() { Prefs::Current().DeleteKey(kKey); }

} // namespace pj
