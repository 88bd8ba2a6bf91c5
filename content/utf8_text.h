// UTF-8 decoding for MIDI texts: valid sequences pass through, every invalid byte becomes
// U+FFFD, so a stored text is always valid UTF-8. No other normalisation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace com::Brindle::Synth::BinaryContent {

std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

} // namespace com::Brindle::Synth::BinaryContent
