// PeakLimiter: the master bus's last stage. Linked stereo, no look-ahead (so it adds no
// latency and the music clock stays where the samples are): an envelope that follows peaks at
// once, holds them for 10 ms (longer than half a cycle of a 50 Hz bass, so the gain does not
// ripple with the waveform) and then falls back exponentially drives a soft-knee gain curve
// that is 1 up to the knee and bends smoothly towards the ceiling, so no sample passes it.
// Deliberately allocation-free and lock-free: it runs inside the audio callback.
#pragma once

namespace pj::desktop {

class PeakLimiter {
public:
    struct Settings {
        float knee = 0.6f; // linear level where limiting starts (-4.4 dBFS)
        float ceiling = 0.891f; // nothing leaves above this (-1 dBFS)
        float holdSeconds = 0.01f;
        float releaseSeconds = 0.08f;
    };

    PeakLimiter(int sampleRate, Settings settings);
    explicit PeakLimiter(int sampleRate) : PeakLimiter(sampleRate, Settings{}) {}

    // Limits interleaved stereo in place. Non-finite samples come out as silence and leave the
    // envelope alone, so one bad block cannot mute the game for good.
    void Process(float* stereo, int frames);
    // The output level for a steady input peak `level` (the static curve).
    float Curve(float level) const;
    // The gain applied to the last frame (1 = untouched), for tests and meters.
    float LastGain() const { return lastGain_; }
    const Settings& GetSettings() const { return settings_; }

private:
    Settings settings_;
    float release_; // per-frame envelope factor
    int holdFrames_;
    int hold_ = 0; // frames the envelope still holds its last peak
    float envelope_ = 0;
    float lastGain_ = 1;
};

} // namespace pj::desktop
