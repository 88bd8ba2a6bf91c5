// SoundBank: the synthesised effects as engine clips, registered as resources "Sfx/<name>"
// (PCM at the mixer's rate), and a one-call way to fire one on an audio device.
// Deliberately no volume settings here: the caller decides whether effects are on.
#pragma once

#include "engine/platform/audio_device.h"

#include <string_view>

namespace pj::desktop {

// Renders every effect once and registers it; returns how many were registered.
int RegisterSynthEffects(int sampleRate);
// Plays "Sfx/<name>" once; false (and a log line, once per name) for an unknown effect.
bool PlayEffect(AudioDevice& device, std::string_view name, float volume = 1);

} // namespace pj::desktop
