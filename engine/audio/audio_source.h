// AudioSource: plays one clip on the platform AudioDevice (one voice), plus fire-and-forget
// one-shots. Plays on real time: timeScale does not touch it; pause is explicit.
// time() reads the device position (exact inside contact handlers); SetTime seeks, or sets
// where the next Play starts when stopped. Disabling or destroying the source stops it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/component.h"

namespace pj {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = false;

    void Play(); // from SetTime's position (0 after Stop or the end), restarting if playing
    void Pause(); // keeps the position
    void UnPause(); // resumes a paused voice; nothing otherwise
    void Stop(); // position back to 0
    void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1);

    bool IsPlaying() const; // playing and not paused; false once a non-looping clip ended
    bool IsPaused() const { return paused_; }
    float time() const { return static_cast<float>(timeAsDouble()); }
    double timeAsDouble() const;
    void SetTime(double seconds);

    float volume() const { return volume_; }
    void SetVolume(float v);
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool IsLooping() const { return loop_; }
    void SetLoop(bool l);
    bool IsMuted() const { return mute_; }
    void SetMute(bool m);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    uint32_t voice_ = 0;
    bool paused_ = false;
    double pendingTime_ = 0;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
};

} // namespace pj
