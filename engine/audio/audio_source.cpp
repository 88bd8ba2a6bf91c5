// AudioSource over the platform AudioDevice. On an engine made without audio the device is the
// silent one (no voice is ever made): the source never plays and time() reads the position
// asked for until Play(), 0 after it.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/null_platform.h"

namespace pj {

namespace {
// Sources outlive no engine in practice; the silent device covers calls made without one.
AudioDevice& Device() {
    static NullAudioDevice silent;
    Engine* e = Engine::TryCurrent();
    return e ? e->audio() : silent;
}
} // namespace

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    AudioDevice& d = Device();
    if (!clip) return;
    double start = pendingTime_;
    if (voice_) {
        d.Stop(voice_);
        voice_ = 0;
    }
    VoiceParams p;
    p.startSeconds = std::clamp(start, 0.0, clip->lengthAsDouble());
    p.volume = mute_ ? 0 : volume_;
    p.rate = pitch_;
    p.loop = loop_;
    voice_ = d.Play(clip, p);
    paused_ = false;
    pendingTime_ = 0;
}

void AudioSource::Pause() {
    if (!voice_ || paused_) return;
    Device().Pause(voice_);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!voice_ || !paused_) return;
    Device().Resume(voice_);
    paused_ = false;
}

void AudioSource::Stop() {
    if (voice_) Device().Stop(voice_);
    voice_ = 0;
    paused_ = false;
    pendingTime_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot) return;
    VoiceParams p;
    p.volume = mute_ ? 0 : volume_ * volumeScale;
    Device().Play(std::move(shot), p); // fire and forget: the device retires it at its end
}

bool AudioSource::IsPlaying() const { return voice_ && !paused_ && Device().IsPlaying(voice_); }

double AudioSource::timeAsDouble() const {
    AudioDevice& d = Device();
    if (voice_ && d.Exists(voice_)) return d.Position(voice_);
    return pendingTime_;
}

void AudioSource::SetTime(double seconds) {
    if (clip) seconds = std::clamp(seconds, 0.0, clip->lengthAsDouble());
    if (seconds < 0) seconds = 0;
    AudioDevice& d = Device();
    if (voice_ && d.Exists(voice_)) d.Seek(voice_, seconds);
    pendingTime_ = seconds; // also where a following Play() starts
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) Device().SetVolume(voice_, mute_ ? 0 : volume_);
}

void AudioSource::SetPitch(float p) {
    pitch_ = p;
    if (voice_) Device().SetRate(voice_, pitch_);
}

void AudioSource::SetLoop(bool l) {
    loop_ = l;
    if (voice_) Device().SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    if (voice_) Device().SetVolume(voice_, mute_ ? 0 : volume_);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

} // namespace pj
