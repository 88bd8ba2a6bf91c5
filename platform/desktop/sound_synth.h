// Synthesised sound effects: every named effect the game plays, made in code from sines,
// triangles, noise and envelopes, so the game ships only sounds of its own.
// Deliberately offline: effects are rendered once at start-up, never per play.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace pj::desktop {

// The effect names the sound manager uses.
std::span<const std::string_view> EffectNames();

// Mono PCM of one effect at `sampleRate`, balanced by loudness with the others, peak at most
// 0.8; empty for an unknown name.
std::vector<float> SynthesizeEffect(std::string_view name, int sampleRate);

} // namespace pj::desktop
