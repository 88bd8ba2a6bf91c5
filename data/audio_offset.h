// AudioOffset: the player's own audio offset in milliseconds, measured on this device by the
// calibration dialog and added to the remote FixLatency by the music clock. A local setting
// under its own key (not a tuning key: a refresh never overwrites it). Clamped to +-300 ms.
#pragma once

namespace pj {

class AudioOffset {
public:
    static constexpr const char* kKey = "audio_offset_ms";
    static constexpr float kLimitMs = 300;
    static float Ms();
    static void SetMs(float ms);
    static void Reset();
    static float Seconds() { return Ms() / 1000.0f; }
};

} // namespace pj
