// AudioDevice: what the engine needs from a sound output. Voices are clip players addressed by
// id; every call is on the main thread. Implementations: the headless virtual device
// (positions advance by unscaled time x rate) and the desktop mixer. A voice that reaches the
// end of a non-looping clip stops by itself (IsPlaying false, Position = clip length).
#pragma once

#include <cstdint>
#include <memory>

namespace pj {

class AudioClip;

using VoiceId = uint32_t; // 0 = no voice

struct VoiceParams {
    double startSeconds = 0;
    float volume = 1;
    float rate = 1; // playback speed (pitch); 1 = normal
    bool loop = false;
    bool paused = false; // create paused at startSeconds
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0; // frees the id
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Seek(VoiceId voice, double seconds) = 0; // clamped to [0, length]
    virtual double Position(VoiceId voice) const = 0; // seconds into the clip; 0 if unknown
    virtual void SetRate(VoiceId voice, float rate) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0; // exists, not paused, not ended
    virtual bool Exists(VoiceId voice) const = 0; // not stopped (may be paused or ended)
    // Once per frame before physics; lets a device retire ended voices.
    virtual void BeginFrame() {}
    // The app goes to the background (true) or comes back: a device on a real clock stops its
    // whole output, voices keep their positions. A device on engine time needs nothing, since
    // engine time stands still in the background.
    virtual void SetSuspended(bool suspended) { (void)suspended; }
};

} // namespace pj
