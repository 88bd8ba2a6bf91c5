// SoundBank: the synthesised effects as engine clips, registered as resources "Sfx/<name>"
// (PCM at the mixer's rate), and a one-call way to fire one on an audio device.
// Effects play at kEffectsLevel so they sit under the music in the mix.
// Deliberately no volume settings here: the caller decides whether effects are on.
#pragma once

#include "engine/platform/audio_device.h"

#include <string_view>

namespace pj::desktop {

// The effects' level against the music (-9 dB): with the synth's loudness balance the landing
// thump's loudest 100 ms stay about 8 dB under a song's typical 100 ms.
inline constexpr float kEffectsLevel = 0.355f;

// Renders every effect once and registers it; returns how many were registered.
int RegisterSynthEffects(int sampleRate);
// Plays "Sfx/<name>" once at kEffectsLevel x `volume`; false (and a log line, once per name)
// for an unknown effect.
bool PlayEffect(AudioDevice& device, std::string_view name, float volume = 1);

} // namespace pj::desktop
