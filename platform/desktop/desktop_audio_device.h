// DesktopAudioDevice: the engine's AudioDevice on the SDL output and our mixer. Engine voice ids
// map to mixer voices; positions come from each voice's interpolated clock, so the music time
// moves smoothly every frame and never backwards while playing. Clips that fail to open (a
// corrupt or truncated MP3) give no voice and one clear log line.
// Deliberately no effect names here: SoundBank turns names into PCM clips.
#pragma once

#include "engine/platform/audio_device.h"
#include "platform/desktop/sdl_audio_output.h"

#include <array>
#include <memory>

namespace pj::desktop {

class DesktopAudioDevice final : public AudioDevice {
public:
    explicit DesktopAudioDevice(SdlAudioOutput::Options options = {});

    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Seek(VoiceId voice, double seconds) override;
    double Position(VoiceId voice) const override;
    void SetRate(VoiceId voice, float rate) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    bool Exists(VoiceId voice) const override;
    // Stamps the frame: positions read during the frame are taken at the frame's instant, or at
    // the contact instant inside a physics split (Time::SubframeOffset), as the headless device does.
    void BeginFrame() override;
    void SetSuspended(bool suspended) override { output_.SetPaused(suspended); }

    SdlAudioOutput& Output() { return output_; }
    AudioMixer& Mixer() { return output_.Mixer(); }
    // The mixer voice behind an engine voice (-1 when none), for tests.
    int MixerVoice(VoiceId voice) const;

private:
    struct Slot {
        VoiceId id = 0;
        std::uint64_t started = 0;
    };
    int Find(VoiceId voice) const;

    SdlAudioOutput output_;
    std::array<Slot, AudioMixer::kVoices> slots_{};
    VoiceId nextId_ = 1;
    double frameWall_ = -1; // wall time of BeginFrame; < 0: read positions at "now"
    std::uint64_t serial_ = 0;
};

} // namespace pj::desktop
