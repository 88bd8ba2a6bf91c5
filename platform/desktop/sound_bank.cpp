// SoundBank: synthesised effects as resources.
#include "platform/desktop/sound_bank.h"

#include "engine/audio/audio_clip.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/desktop/sound_synth.h"

#include <set>
#include <string>

namespace pj::desktop {

// Connects the synth to the engine's clip resources: RegisterSynthEffects renders each named
// effect to mono PCM and stores it under "Sfx/" plus its name, the same key PlayEffect builds to
// find it. Registration therefore has to come before the first play.
int RegisterSynthEffects(int sampleRate) {
    int n = 0;
    for (std::string_view name : EffectNames()) {
        auto clip = AudioClip::FromPcm(std::string(name), SynthesizeEffect(name, sampleRate), 1, sampleRate);
        if (clip) {
            Resources::Register<AudioClip>("Sfx/" + std::string(name), clip);
            ++n;
        }
    }
    return n;
}

bool PlayEffect(AudioDevice& device, std::string_view name, float volume) {
    auto clip = Resources::Load<AudioClip>("Sfx/" + std::string(name));
    if (!clip) {
        static std::set<std::string, std::less<>> warned;
        // insert reports true only for a name not seen yet, so a missing effect fired every frame
        // logs once.
        if (warned.insert(std::string(name)).second) {
            Log::Warn("Audio: no sound effect named " + std::string(name));
        }
        return false;
    }
    VoiceParams p;
    p.volume = kEffectsLevel * volume;
    return device.Play(clip, p) != 0;
}

} // namespace pj::desktop
