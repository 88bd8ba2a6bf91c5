// One track (or the merged track) of a file: counters, program lists, texts and the events in
// order. The event pointers are non-owning: the BinaryContentFile owns every event, and a track
// and the merged track point at the same records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/binary_content_event.h"

namespace com::Brindle::Synth::BinaryContent {

class BinaryContentTrack {
public:
    std::uint32_t notesPlayed = 0; // note-on status events, velocity 0 included
    std::uint64_t totalTime = 0; // sum of sampleTime: the length in ticks
    std::vector<std::uint8_t> programs; // channels other than 9, first use order, starts with 0
    std::vector<std::uint8_t> drumPrograms; // channel 9, same rules
    std::vector<BinaryContentEvent*> midiEvents;
    std::optional<std::string> trackName;
    std::optional<std::string> lyricText;
    std::optional<std::string> markerText;
};

} // namespace com::Brindle::Synth::BinaryContent
