// The "tempo|ms" text an imported song's tempo travels in, and the arithmetic that reads it
// back: offset = beat x 0.835 + ms / 1000, reduced modulo the beat when it passes one beat.
// TempoTextFor writes ms so that reading gives back the detected first beat. The arithmetic is
// in float, as the game's reader does it, so the round trip is measured on what the game gets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pj::beat {

// The offset the game derives from tempo and ms (float, as it computes it).
float OffsetFromTempoText(float tempo, float ms);
// "tempo|ms" for a first beat in [0, 60 / bpm); ms is kept positive (one beat is added when
// needed) so the text never depends on how a reader parses a minus sign.
std::string TempoTextFor(double bpm, double firstBeatSeconds);
// (tempo, offset) from a text, or nothing when it is not "number|number" with tempo > 0.
std::optional<std::pair<float, float>> ReadTempoText(std::string_view text);

} // namespace pj::beat
