// DesktopAudioDevice: engine voices on mixer voices.
#include "platform/desktop/desktop_audio_device.h"

#include "engine/audio/audio_clip.h"
#include "engine/log.h"
#include "engine/time.h"

#include <algorithm>
#include "platform/desktop/clip_streams.h"

namespace pj::desktop {

// Gives out engine voice ids and forwards each call to the mixer voice behind the id. A slot in
// slots_ has the same index as its mixer voice, so Find is the whole translation, and calls with
// an unknown or replaced id do nothing. Play opens the clip first, then finds or frees a slot and
// sets up the voice. BeginFrame must run each frame before positions are read, since Position
// measures back from the time it stored.
DesktopAudioDevice::DesktopAudioDevice(SdlAudioOutput::Options options) : output_(options) {}

int DesktopAudioDevice::Find(VoiceId voice) const {
    // Free slots hold id 0, so without this check a search for 0 would match the first free slot.
    if (voice == 0) {
        return -1;
    }
    for (int i = 0; i < AudioMixer::kVoices; ++i) {
        if (slots_[i].id == voice) {
            return i;
        }
    }
    return -1;
}

int DesktopAudioDevice::MixerVoice(VoiceId voice) const { return Find(voice); }

VoiceId DesktopAudioDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    std::string error;
    // Copied now because the clip is moved away on the next line, while the log lines below still
    // need its name.
    const std::string name = clip ? clip->name() : std::string("(none)");
    std::unique_ptr<PcmStream> stream = OpenClipStream(std::move(clip), &error);
    if (!stream) {
        Log::Warn("Audio: cannot play " + name + ": " + error);
        return 0;
    }
    AudioMixer& mixer = Mixer();
    int slot = -1;
    for (int i = 0; i < AudioMixer::kVoices && slot < 0; ++i) {
        if (slots_[i].id == 0) {
            slot = i;
        }
    }
    if (slot < 0) {
        // Every voice taken: reuse the oldest finished one-shot, else the oldest voice.
        for (int pass = 0; pass < 2 && slot < 0; ++pass) {
            std::uint64_t oldest = UINT64_MAX;
            for (int i = 0; i < AudioMixer::kVoices; ++i) {
                // The first pass looks at ended voices only, the second at all; a lower started
                // number means an older voice. With started 5, 2 and 9 and only the last one
                // ended, that one goes; if none had ended, the voice with 2 would.
                if ((pass == 1 || mixer.HasEnded(i)) && slots_[i].started < oldest) {
                    oldest = slots_[i].started;
                    slot = i;
                }
            }
        }
        mixer.ReleaseVoice(slot);
    }
    // Mixer voices are acquired in index order, so the slot index is the mixer voice.
    const int v = mixer.AcquireVoice();
    if (v < 0) {
        Log::Warn("Audio: no free voice for " + name);
        return 0;
    }
    slot = v;
    // SetStream comes first because it rewinds and pauses the voice; a start position or Play
    // issued before it would be lost.
    mixer.SetStream(v, std::move(stream));
    mixer.SetLoop(v, params.loop);
    mixer.SetVolume(v, params.volume);
    mixer.SetRate(v, params.rate);
    if (params.startSeconds > 0) {
        mixer.SetPosition(v, params.startSeconds);
    }
    if (!params.paused) {
        mixer.Play(v);
    }
    // Overwriting the slot also retires the id of a voice that was replaced: Find no longer
    // matches it, so its old holder cannot steer the new sound.
    slots_[slot] = {nextId_++, ++serial_};
    // After the counter wraps, 0 is skipped because it means "no voice".
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    return slots_[slot].id;
}

// Frees the mixer voice and the slot together, which keeps the two indexes matched. A voice that
// merely ran to its end keeps its slot and id until it is stopped here or replaced in Play.
void DesktopAudioDevice::Stop(VoiceId voice) {
    const int i = Find(voice);
    if (i >= 0) {
        Mixer().ReleaseVoice(i);
        slots_[i] = {};
    }
}

void DesktopAudioDevice::Pause(VoiceId voice) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().Pause(i);
    }
}

void DesktopAudioDevice::Resume(VoiceId voice) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().Play(i);
    }
}

void DesktopAudioDevice::Seek(VoiceId voice, double seconds) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().SetPosition(i, seconds);
    }
}

void DesktopAudioDevice::BeginFrame() { frameWall_ = SdlAudioOutput::Now(); }

double DesktopAudioDevice::Position(VoiceId voice) const {
    const int i = Find(voice);
    if (i < 0) {
        return 0.0;
    }
    if (frameWall_ < 0) {
        return output_.MixerShared().Position(i);
    }
    // The frame simulates the interval that ends at frameWall_; a contact inside it happened
    // (unscaledDeltaTime - SubframeOffset) seconds before that end.
    const double back = std::max(0.0, static_cast<double>(Time::unscaledDeltaTime) - Time::SubframeOffset());
    // With a 0.016 s frame and a contact 0.010 s into it, back is 0.006 and the position is read 6
    // ms before the frame's end. The max above keeps the instant from passing frameWall_.
    return output_.MixerShared().PositionAt(i, frameWall_ - back);
}

void DesktopAudioDevice::SetRate(VoiceId voice, float rate) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().SetRate(i, rate);
    }
}

void DesktopAudioDevice::SetVolume(VoiceId voice, float volume) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().SetVolume(i, volume);
    }
}

void DesktopAudioDevice::SetLoop(VoiceId voice, bool loop) {
    if (const int i = Find(voice); i >= 0) {
        Mixer().SetLoop(i, loop);
    }
}

bool DesktopAudioDevice::IsPlaying(VoiceId voice) const {
    const int i = Find(voice);
    return i >= 0 && output_.MixerShared().IsPlaying(i);
}

bool DesktopAudioDevice::Exists(VoiceId voice) const { return Find(voice) >= 0; }

} // namespace pj::desktop
