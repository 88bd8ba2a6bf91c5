// PeakLimiter: instant-attack envelope with hold, exponential release, soft-knee curve.
#include "platform/desktop/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace pj::desktop {

PeakLimiter::PeakLimiter(int sampleRate, Settings settings) : settings_(settings) {
    settings_.ceiling = std::clamp(settings_.ceiling, 0.01f, 1.0f);
    settings_.knee = std::clamp(settings_.knee, 0.0f, settings_.ceiling * 0.999f);
    const float frames = std::max(1.0f, settings_.releaseSeconds * static_cast<float>(std::max(1, sampleRate)));
    release_ = std::exp(-1.0f / frames);
    holdFrames_ = static_cast<int>(std::max(0.0f, settings_.holdSeconds) * static_cast<float>(std::max(1, sampleRate)));
}

float PeakLimiter::Curve(float level) const {
    const float knee = settings_.knee;
    if (level <= knee) {
        return level;
    }
    // Slope 1 at the knee, flattening towards the ceiling: no corner to hear, no over.
    const float span = settings_.ceiling - knee;
    return knee + span * (1.0f - std::exp(-(level - knee) / span));
}

void PeakLimiter::Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        float& l = stereo[2 * i];
        float& r = stereo[2 * i + 1];
        const float peak = std::max(std::abs(l), std::abs(r));
        if (!(peak < 1e6f)) { // NaN, infinity or garbage from a broken stream
            l = 0;
            r = 0;
            continue;
        }
        if (peak >= envelope_) {
            envelope_ = peak;
            hold_ = holdFrames_;
        } else if (peak >= 0.97f * envelope_) {
            hold_ = holdFrames_; // a steady tone's next crest, a sample off its true top
        } else if (hold_ > 0) {
            --hold_;
        } else {
            envelope_ = std::max(peak, envelope_ * release_);
            if (envelope_ < 1e-9f) {
                envelope_ = 0; // no denormals in long silences
            }
        }
        float gain = 1;
        if (envelope_ > settings_.knee) {
            gain = Curve(envelope_) / envelope_;
        }
        l *= gain;
        r *= gain;
        lastGain_ = gain;
    }
}

} // namespace pj::desktop
