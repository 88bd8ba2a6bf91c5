// AudioSource over the platform AudioDevice. Without a device (engine made with no audio)
// every call is a harmless no-op and time() reports the pending position.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/platform/audio_device.h"

namespace pj {

namespace {
AudioDevice* Device() {
    Engine* e = Engine::TryCurrent();
    return e ? e->audio() : nullptr;
}
} // namespace

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    AudioDevice* d = Device();
    if (!d || !clip) return;
    double start = pendingTime_;
    if (voice_) {
        d->Stop(voice_);
        voice_ = 0;
    }
    VoiceParams p;
    p.startSeconds = std::clamp(start, 0.0, clip->lengthAsDouble());
    p.volume = mute_ ? 0 : volume_;
    p.rate = pitch_;
    p.loop = loop_;
    voice_ = d->Play(clip, p);
    paused_ = false;
    pendingTime_ = 0;
}

void AudioSource::Pause() {
    AudioDevice* d = Device();
    if (!d || !voice_ || paused_) return;
    d->Pause(voice_);
    paused_ = true;
}

void AudioSource::UnPause() {
    AudioDevice* d = Device();
    if (!d || !voice_ || !paused_) return;
    d->Resume(voice_);
    paused_ = false;
}

void AudioSource::Stop() {
    AudioDevice* d = Device();
    if (d && voice_) d->Stop(voice_);
    voice_ = 0;
    paused_ = false;
    pendingTime_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    AudioDevice* d = Device();
    if (!d || !shot) return;
    VoiceParams p;
    p.volume = mute_ ? 0 : volume_ * volumeScale;
    d->Play(std::move(shot), p); // fire and forget: the device retires it at its end
}

bool AudioSource::isPlaying() const {
    AudioDevice* d = Device();
    return d && voice_ && !paused_ && d->IsPlaying(voice_);
}

double AudioSource::timeAsDouble() const {
    AudioDevice* d = Device();
    if (d && voice_ && d->Exists(voice_)) return d->Position(voice_);
    return pendingTime_;
}

void AudioSource::SetTime(double seconds) {
    if (clip) seconds = std::clamp(seconds, 0.0, clip->lengthAsDouble());
    if (seconds < 0) seconds = 0;
    AudioDevice* d = Device();
    if (d && voice_ && d->Exists(voice_)) d->Seek(voice_, seconds);
    pendingTime_ = seconds; // also where a following Play() starts

}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (AudioDevice* d = Device(); d && voice_) d->SetVolume(voice_, mute_ ? 0 : volume_);
}

void AudioSource::SetPitch(float p) {
    pitch_ = p;
    if (AudioDevice* d = Device(); d && voice_) d->SetRate(voice_, pitch_);
}

void AudioSource::SetLoop(bool l) {
    loop_ = l;
    if (AudioDevice* d = Device(); d && voice_) d->SetLoop(voice_, loop_);
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    if (AudioDevice* d = Device(); d && voice_) d->SetVolume(voice_, mute_ ? 0 : volume_);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

} // namespace pj
