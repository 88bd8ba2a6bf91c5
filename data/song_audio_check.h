// Whether downloaded bytes are a whole song audio file: an MP3 that decodes, to the last
// sample, to the length it states (its Info/Xing tag when it has one). Used before a download
// is saved, because a cut transfer can still look like a clean one. Deliberately no repair and
// no check of what the audio sounds like: a file is whole or refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pj {

// Empty when the bytes are a whole MP3; otherwise one sentence for the log saying why not.
// Without a length tag only "is an MP3 and decodes to the end of its frames" can be checked.
std::string SongAudioProblem(std::span<const std::uint8_t> bytes);

} // namespace pj
